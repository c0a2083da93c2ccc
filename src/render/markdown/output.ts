// The converter's output: HTML gathered as pieces and joined at the end, and
// the one escaping every character of the input goes through on its way out.

/**
 * Output as a list of pieces that is joined into one string each time a few
 * thousand have gathered, those strings being joined once at the end: one
 * join over a hundred thousand pieces costs more per piece, and keeps every
 * piece alive until it runs.
 */
export class Output {
  private readonly pieces: string[] = [];
  private readonly joined: string[] = [];

  push(piece: string): void {
    const { pieces } = this;
    pieces.push(piece);
    if (pieces.length === PIECES_PER_JOIN) {
      this.joined.push(pieces.join(""));
      pieces.length = 0;
    }
  }

  /** Everything pushed, in order, as one string. */
  text(): string {
    const { pieces, joined } = this;
    if (joined.length === 0) return pieces.length === 1 ? pieces[0] : pieces.join("");
    joined.push(pieces.join(""));
    pieces.length = 0;
    return joined.join("");
  }
}

const PIECES_PER_JOIN = 4096;

/** "&", "<", ">" and the double quote as entities; the apostrophe stays. */
export function escapeHtml(text: string): string {
  const out = new Output();
  writeEscaped(text, 0, text.length, out);
  return out.text();
}

/**
 * `escapeHtml` of `text` from `from` to `to`, pushed to `out` as the runs
 * between escaped characters and the entities: one pass, and no string
 * built on the way.
 */
export function writeEscaped(text: string, from: number, to: number, out: Output): void {
  let copied = from;
  for (let i = from; i < to; i++) {
    const c = text.charCodeAt(i);
    if (c > 0x3e) continue;
    let entity: string;
    if (c === 0x26) entity = "&amp;";
    else if (c === 0x3c) entity = "&lt;";
    else if (c === 0x3e) entity = "&gt;";
    else if (c === 0x22) entity = "&quot;";
    else continue;
    if (i > copied) out.push(text.slice(copied, i));
    out.push(entity);
    copied = i + 1;
  }
  if (copied < to) out.push(text.slice(copied, to));
}
