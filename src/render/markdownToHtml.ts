// The page's own small Markdown-to-HTML converter: a fixed, line-based
// grammar used by the exports, plus the table and inline functions that the
// editor's table widget shares with it, so a table reads the same in both.
//
// Every function is pure and total. Every character of the input that
// reaches the output is escaped exactly once, so raw HTML comes out as text.
//
// Nothing here uses a regular expression that can backtrack: the line tests
// and the inline pairing are hand-written forward scans, so the time taken
// grows with the length of the input and nothing else.

/** One cell of a table row. */
export interface TableCell {
  /** The cell's content, trimmed, with each "\|" turned into "|". */
  text: string;
  /**
   * Position within the row's line (in UTF-16 units, as editor positions
   * count) of the cell's first non-whitespace character; for an all-blank
   * cell, the position of the "|" that ends it.
   */
  offset: number;
}

export type ColumnAlignment = "left" | "right" | "center" | null;

const PIPE = 0x7c;
const BACKSLASH = 0x5c;

/** Whitespace exactly as `\s` and `String.prototype.trim` know it. */
function isSpace(c: number): boolean {
  return (
    c === 0x20 ||
    (c >= 0x09 && c <= 0x0d) ||
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/** The position of the first non-whitespace character at or after `from`. */
function skipSpace(text: string, from: number): number {
  let i = from;
  while (i < text.length && isSpace(text.charCodeAt(i))) i++;
  return i;
}

function isBlank(text: string): boolean {
  return skipSpace(text, 0) === text.length;
}

/**
 * `text` from `from` on when it holds no line terminator, so that a pattern
 * ending in "(.*)$" (where "." takes anything but a line terminator) matches
 * it; otherwise null. Lines are split at LF, so a CR or U+2028/U+2029 can
 * still be inside, but only when the document holds one: `breaks` tells.
 */
function restOfLine(text: string, from: number, breaks: boolean): string | null {
  const rest = text.slice(from);
  return breaks && LINE_BREAK.test(rest) ? null : rest;
}

/** The line terminators that splitting at LF leaves inside a line. */
const LINE_BREAK = /[\r\u2028\u2029]/;

/**
 * Output as a list of pieces that is joined into one string each time a few
 * thousand have gathered, those strings being joined once at the end: one
 * join over a hundred thousand pieces costs more per piece, and keeps every
 * piece alive until it runs.
 */
class Output {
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
function writeEscaped(text: string, from: number, to: number, out: Output): void {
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

// ---------------------------------------------------------------------------
// Tables

/**
 * The cells of one table row. A leading "|" is skipped; "\|" is a literal
 * "|"; a trailing "|" leaves no empty cell after it, but a last cell without
 * a closing "|" counts when it is not blank.
 */
export function splitTableRow(line: string): TableCell[] {
  const cells: TableCell[] = [];
  let i = skipSpace(line, 0);
  if (line.charCodeAt(i) === PIPE) i++;
  let start = i;
  // The content so far, when the cell holds a "\|"; otherwise the cell is
  // the line from `start` on, trimmed where it stands.
  let escaped: string | null = null;
  let segment = i;
  for (; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === BACKSLASH && line.charCodeAt(i + 1) === PIPE) {
      escaped = (escaped ?? "") + line.slice(segment, i) + "|";
      i += 1;
      segment = i + 1;
    } else if (c === PIPE) {
      cells.push(
        escaped === null
          ? plainCell(line, start, i)
          : escapedCell(escaped + line.slice(segment, i), start),
      );
      start = i + 1;
      segment = start;
      escaped = null;
    }
  }
  if (escaped === null) {
    if (skipSpace(line, start) < line.length) cells.push(plainCell(line, start, line.length));
  } else {
    const last = escaped + line.slice(segment);
    if (!isBlank(last)) cells.push(escapedCell(last, start));
  }
  return cells;
}

/** The cell of `line` from `start` to `end`, which holds no "\|". */
function plainCell(line: string, start: number, end: number): TableCell {
  let from = start;
  while (from < end && isSpace(line.charCodeAt(from))) from++;
  let to = end;
  while (to > from && isSpace(line.charCodeAt(to - 1))) to--;
  return { text: line.slice(from, to), offset: from };
}

/** The cell whose content, "\|" already turned into "|", is `content`. */
function escapedCell(content: string, start: number): TableCell {
  return { text: content.trim(), offset: start + skipSpace(content, 0) };
}

/** ":?-+:?" without a pattern. */
function isDelimiterCell(text: string): boolean {
  let i = 0;
  let end = text.length;
  if (text.charCodeAt(i) === 0x3a) i++;
  if (end > i && text.charCodeAt(end - 1) === 0x3a) end--;
  if (end <= i) return false;
  for (let k = i; k < end; k++) if (text.charCodeAt(k) !== 0x2d) return false;
  return true;
}

/** A line with "|" whose cells are all ":?-+:?"; "---" alone never is one. */
export function isDelimiterRow(line: string): boolean {
  if (!line.includes("|")) return false;
  const cells = splitTableRow(line);
  return cells.length > 0 && cells.every((cell) => isDelimiterCell(cell.text));
}

/** One alignment per cell of a delimiter row. */
export function tableAlignments(line: string): ColumnAlignment[] {
  return alignments(splitTableRow(line));
}

function alignments(delimiters: readonly TableCell[]): ColumnAlignment[] {
  return delimiters.map(({ text }) => {
    const left = text.startsWith(":");
    const right = text.endsWith(":");
    return left && right ? "center" : right ? "right" : left ? "left" : null;
  });
}

/**
 * Whether line `index` starts a table: it holds "|", and the next line is a
 * delimiter row with as many cells.
 */
export function isTableStart(lines: readonly string[], index: number): boolean {
  return tableHead(lines, index) !== null;
}

/**
 * The cells of line `index` and of the delimiter row after it when line
 * `index` starts a table, or null: the converter splits each line once.
 */
function tableHead(
  lines: readonly string[],
  index: number,
): { header: TableCell[]; delimiters: TableCell[] } | null {
  if (index < 0 || index + 1 >= lines.length) return null;
  const line = lines[index];
  const next = lines[index + 1];
  if (!line.includes("|") || !next.includes("|")) return null;
  const delimiters = splitTableRow(next);
  if (delimiters.length === 0 || !delimiters.every((cell) => isDelimiterCell(cell.text)))
    return null;
  const header = splitTableRow(line);
  return header.length === delimiters.length ? { header, delimiters } : null;
}

/** The first `count` cells, padded with empty cells at `offset`. */
export function padCells(cells: readonly TableCell[], count: number, offset: number): TableCell[] {
  const out = cells.slice(0, Math.max(0, count));
  while (out.length < count) out.push({ text: "", offset });
  return out;
}

// ---------------------------------------------------------------------------
// Inline

// The inline steps (code spans, strong, "*" emphasis, "_" emphasis,
// strikethrough, links) are defined as replacements applied one after
// another, each over the previous one's output. Each step only turns its own
// delimiter characters into tags and keeps everything between them, and no
// tag holds a delimiter character, so which delimiters a step pairs depends
// only on where its own delimiters stand in the source. Every step's pairs
// are therefore found on the source, each in one forward scan, and the
// output is written once. This keeps the conversion linear whatever the
// input, and lets link targets stay out of the other steps.

// Each delimiter paired is noted by its kind at its position in a byte array
// as long as the text (kind + 1; 0 is no delimiter), so that writing the
// output is one walk over the text's delimiter positions, with no sorting.
const LINK_OPEN = 0;
const LINK_CLOSE = 1;
const CODE = 2;
const STRONG = 4;
const EM = 6;
const DEL = 8;
// By kind (an opening kind + 1 is its closing one): the tag and how many
// characters of the source it stands for. A link's "](target)" varies.
const TAGS = [
  "",
  "</a>",
  "<code>",
  "</code>",
  "<strong>",
  "</strong>",
  "<em>",
  "</em>",
  "<del>",
  "</del>",
];
const WIDTHS = [1, 0, 1, 1, 2, 2, 1, 1, 2, 2];

// Texts are mostly short lines and paragraphs: one array serves them all.
// Only delimiter positions are ever set, and writing clears each one it
// reads, so the array is all zeros between texts.
const scratch = new Uint8Array(4096);

function kindsFor(length: number): Uint8Array {
  return length > scratch.length ? new Uint8Array(length) : scratch;
}

// One pass over a text sorts the characters that the steps look at into one
// list of positions per character. Every step then walks its own list
// instead of searching the text again, so the text is read once, and no step
// calls into the engine's string functions once per delimiter.

/** 1 for each ASCII character that a step looks at or that escaping changes. */
const LOOKED_AT = new Uint8Array(0x80);
for (const c of '[]`*_~)&<>"') LOOKED_AT[c.charCodeAt(0)] = 1;

const LIST_ROOM = 256;

/** Increasing positions in one text, in a typed array that grows as needed. */
class Positions {
  at = new Int32Array(LIST_ROOM);
  length = 0;

  push(position: number): void {
    if (this.length === this.at.length) {
      const grown = new Int32Array(this.length * 2);
      grown.set(this.at);
      this.at = grown;
    }
    this.at[this.length++] = position;
  }

  /** Empties the list, and lets go of the room a long text made it take. */
  clear(): void {
    this.length = 0;
    if (this.at.length > 16 * LIST_ROOM) this.at = new Int32Array(LIST_ROOM);
  }

  /** Keeps only the positions outside every [from, to) pair of `ranges`. */
  dropInside(ranges: readonly number[]): void {
    const { at } = this;
    let kept = 0;
    let r = 0;
    for (let k = 0; k < this.length; k++) {
      const position = at[k];
      while (r < ranges.length && ranges[r + 1] <= position) r += 2;
      if (r === ranges.length || position < ranges[r]) at[kept++] = position;
    }
    this.length = kept;
  }
}

/**
 * One text's delimiters and links, and the steps that pair them. There is
 * one scan for the whole module: conversions never nest, and reusing its
 * lists spares each text their allocation.
 */
class InlineScan {
  text = "";
  kinds: Uint8Array = scratch;
  /** Whether the text holds a character that escaping changes. */
  html = false;
  readonly opens = new Positions();
  readonly closes = new Positions();
  readonly parens = new Positions();
  readonly backticks = new Positions();
  readonly stars = new Positions();
  readonly underscores = new Positions();
  readonly tildes = new Positions();
  /** Every "[", "]", "`", "*", "_" and "~": where a tag can be written. */
  readonly delimiters = new Positions();
  /** Per link, in order: the href as written, and where its ")" ends. */
  readonly hrefs: string[] = [];
  readonly linkEnds: number[] = [];
  /** Link targets as [from, to) pairs, flat: delimiters inside them do not count. */
  readonly targets: number[] = [];

  /** Takes `text` in, in one pass; answers whether anything in it may change. */
  load(text: string): boolean {
    const { opens, closes, parens, backticks, stars, underscores, tildes, delimiters } = this;
    opens.clear();
    closes.clear();
    parens.clear();
    backticks.clear();
    stars.clear();
    underscores.clear();
    tildes.clear();
    delimiters.clear();
    // Setting an array's length costs a call even when it is already 0.
    if (this.hrefs.length > 0) {
      this.hrefs.length = 0;
      this.linkEnds.length = 0;
      this.targets.length = 0;
    }
    this.text = text;
    let html = false;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c >= 0x80 || LOOKED_AT[c] === 0) continue;
      switch (c) {
        case 0x5b:
          opens.push(i);
          delimiters.push(i);
          break;
        case 0x5d:
          closes.push(i);
          delimiters.push(i);
          break;
        case 0x29:
          parens.push(i);
          break;
        case 0x60:
          backticks.push(i);
          delimiters.push(i);
          break;
        case 0x2a:
          stars.push(i);
          delimiters.push(i);
          break;
        case 0x5f:
          underscores.push(i);
          delimiters.push(i);
          break;
        case 0x7e:
          tildes.push(i);
          delimiters.push(i);
          break;
        default:
          // "&", "<", ">" or the double quote.
          html = true;
      }
    }
    this.html = html;
    if (delimiters.length > 0) this.kinds = kindsFor(text.length);
    return html || delimiters.length > 0;
  }

  mark(at: number, kind: number): void {
    this.kinds[at] = kind + 1;
  }

  /**
   * Links, as "\\[([^\\]]+)\\]\\(([^)]+)\\)" finds them left to right without
   * overlap; then drops the delimiters inside their targets from the lists
   * that the later steps walk.
   */
  findLinks(): void {
    const { text, opens, closes, parens } = this;
    // Each list is walked forward only: the next "]" after an opener, and
    // the next ")" after a "](", only move right.
    let o = 0;
    let b = 0;
    let p = 0;
    while (o < opens.length) {
      const open = opens.at[o];
      while (b < closes.length && closes.at[b] <= open) b++;
      if (b === closes.length) break;
      const close = closes.at[b];
      if (close > open + 1 && text.charCodeAt(close + 1) === 0x28) {
        while (p < parens.length && parens.at[p] < close + 2) p++;
        if (p === parens.length) break;
        const end = parens.at[p];
        if (end > close + 2) {
          this.mark(open, LINK_OPEN);
          this.mark(close, LINK_CLOSE);
          const href = safeTarget(text.slice(close + 2, end));
          this.hrefs.push(this.html ? escapeHtml(href) : href);
          this.linkEnds.push(end + 1);
          this.targets.push(close + 2, end);
          while (o < opens.length && opens.at[o] <= end) o++;
          continue;
        }
      }
      o++;
    }
    if (this.targets.length === 0) return;
    for (const list of [this.backticks, this.stars, this.underscores, this.tildes])
      if (list.length > 0) list.dropInside(this.targets);
  }

  /** Pairs as "c([^c]+)c" does for a one-character delimiter c at `list`. */
  pairSingles(list: Positions, kind: number): void {
    const { at, length } = list;
    let k = 0;
    while (k + 1 < length) {
      const a = at[k];
      const b = at[k + 1];
      if (b > a + 1) {
        this.mark(a, kind);
        this.mark(b, kind + 1);
        k += 2;
      } else {
        k += 1;
      }
    }
  }

  /**
   * Pairs as "cc([^c]+)cc" does for a doubled delimiter c at `list`, which
   * holds every c of the text outside the link targets.
   */
  pairDoubles(list: Positions, kind: number): void {
    const { text } = this;
    const { at, length } = list;
    let k = 0;
    while (k < length) {
      const s = at[k];
      const code = text.charCodeAt(s);
      // A target starts after "(", so the character after a c outside the
      // targets is outside too: when it is a c, it is the next entry.
      if (text.charCodeAt(s + 1) === code) {
        const j = k + 2;
        if (j >= length) return;
        const q = at[j];
        if (q > s + 2 && text.charCodeAt(q + 1) === code) {
          this.mark(s, kind);
          this.mark(q, kind + 1);
          k = j + 2;
          continue;
        }
      }
      k += 1;
    }
  }

  /**
   * "*" emphasis, "(^|[^*])\\*([^*]+)\\*", over the stars outside link
   * targets that strong left: a star opens when it starts the text or
   * follows anything but a remaining star, and closes at the next remaining
   * star if something lies between.
   */
  pairEmphasis(): void {
    const { kinds, stars } = this;
    const { at } = stars;
    // Strong used the star at each of its marks and the one after it.
    const strong = (position: number) =>
      kinds[position] === STRONG + 1 || kinds[position] === STRONG + 2;
    let length = 0;
    for (let k = 0; k < stars.length; k++) {
      const position = at[k];
      if (!strong(position) && !(position > 0 && strong(position - 1))) at[length++] = position;
    }
    let previous = -2;
    let k = 0;
    while (k + 1 < length) {
      const t = at[k];
      const u = at[k + 1];
      if (previous !== t - 1 && u > t + 1) {
        this.mark(t, EM);
        this.mark(u, EM + 1);
        previous = u;
        k += 2;
      } else {
        previous = t;
        k += 1;
      }
    }
  }

  /**
   * The text with its delimiters written as tags, appended to `out` as
   * pieces; clears the marks it reads.
   */
  write(out: Output): void {
    const { text, kinds, delimiters, html } = this;
    let copied = 0;
    let opened = 0;
    let closed = 0;
    for (let k = 0; k < delimiters.length; k++) {
      const at = delimiters.at[k];
      if (kinds[at] === 0) continue;
      const kind = kinds[at] - 1;
      kinds[at] = 0;
      if (at > copied) {
        if (html) writeEscaped(text, copied, at, out);
        else out.push(text.slice(copied, at));
      }
      if (kind === LINK_OPEN) {
        out.push('<a href="');
        out.push(this.hrefs[opened++]);
        out.push('">');
        copied = at + 1;
      } else if (kind === LINK_CLOSE) {
        out.push("</a>");
        copied = this.linkEnds[closed++];
      } else {
        out.push(TAGS[kind]);
        copied = at + WIDTHS[kind];
      }
    }
    if (html) writeEscaped(text, copied, text.length, out);
    else if (copied < text.length) out.push(copied === 0 ? text : text.slice(copied));
  }
}

const scan = new InlineScan();

/**
 * The link target as written into the attribute: "#" for a scheme that runs
 * script or carries a document (javascript:, vbscript:, data: other than
 * data:image/). Browsers ignore control characters and blanks in a URL's
 * scheme part, so those are left out before the scheme is compared.
 */
function safeTarget(target: string): string {
  if (!target.includes(":") || target.startsWith("http")) return target;
  const bare = target.replace(/[\u0000-\u0020]+/g, "").toLowerCase();
  if (bare.startsWith("javascript:") || bare.startsWith("vbscript:")) return "#";
  if (bare.startsWith("data:") && !bare.startsWith("data:image/")) return "#";
  return target;
}

/**
 * One text (a line, or lines joined) as inline HTML: escaped, with code
 * spans, strong, "*" emphasis, "_" emphasis, strikethrough and links. Each
 * kind pairs its delimiters as if the kinds were applied one after another,
 * so marks of one kind also apply inside another's ("`a*b*c`" gives an
 * emphasised b inside code) and may cross; only a link's target is left
 * alone: it is written as escaped, with no markup inside the href.
 */
export function inlineMarkdownToHtml(text: string): string {
  const out = new Output();
  writeInline(text, out);
  return out.text();
}

/** `inlineMarkdownToHtml` of `text`, appended to `out` as pieces. */
function writeInline(text: string, out: Output): void {
  if (!scan.load(text)) {
    out.push(text);
    return;
  }
  if (scan.opens.length > 0) scan.findLinks();
  if (scan.backticks.length > 0) scan.pairSingles(scan.backticks, CODE);
  if (scan.stars.length > 0) {
    scan.pairDoubles(scan.stars, STRONG);
    scan.pairEmphasis();
  }
  if (scan.underscores.length > 0) scan.pairSingles(scan.underscores, EM);
  if (scan.tildes.length > 0) scan.pairDoubles(scan.tildes, DEL);
  scan.write(out);
}

// ---------------------------------------------------------------------------
// Line tests

/** "^(#{1,6})\s": the number of "#", or 0. */
function headingLevel(line: string): number {
  let n = 0;
  while (line.charCodeAt(n) === 0x23) n++;
  return n >= 1 && n <= 6 && isSpace(line.charCodeAt(n)) ? n : 0;
}

// The line tests below take `indent`, the position of the line's first
// non-whitespace character, computed once per line.

/** "^\s*>": whether the line is a quote line. */
function isQuote(line: string, indent: number): boolean {
  return line.charCodeAt(indent) === 0x3e;
}

/** The position of a quote line's ">", or -1. */
function quoteMark(line: string): number {
  const indent = skipSpace(line, 0);
  return isQuote(line, indent) ? indent : -1;
}

/** "^\s*[-*+]\s": the position after the bullet sign, or -1. */
function bulletEnd(line: string, indent: number): number {
  const c = line.charCodeAt(indent);
  return (c === 0x2d || c === 0x2a || c === 0x2b) && isSpace(line.charCodeAt(indent + 1))
    ? indent + 1
    : -1;
}

/** "^\s*\d+[.)]\s": the position after the "." or ")", or -1. */
function orderedEnd(line: string, indent: number): number {
  const first = indent;
  let i = first;
  while (i < line.length && line.charCodeAt(i) >= 0x30 && line.charCodeAt(i) <= 0x39) i++;
  if (i === first) return -1;
  const c = line.charCodeAt(i);
  return (c === 0x2e || c === 0x29) && isSpace(line.charCodeAt(i + 1)) ? i + 1 : -1;
}

interface Fence {
  char: number;
  length: number;
  info: string;
}

/** An opening fence: blanks, three or more "`" or "~", blanks, the info word. */
function openingFence(line: string, indent: number): Fence | null {
  const first = indent;
  const char = line.charCodeAt(first);
  if (char !== 0x60 && char !== 0x7e) return null;
  let i = first;
  while (line.charCodeAt(i) === char) i++;
  if (i - first < 3) return null;
  const infoStart = skipSpace(line, i);
  let infoEnd = infoStart;
  while (infoEnd < line.length) {
    const c = line.charCodeAt(infoEnd);
    if (isSpace(c) || c === 0x60) break;
    infoEnd++;
  }
  return { char, length: i - first, info: line.slice(infoStart, infoEnd) };
}

/** A closing line: blanks, at least as many fence characters, blanks, nothing else. */
function closesFence(line: string, fence: Fence): boolean {
  const first = skipSpace(line, 0);
  let i = first;
  while (line.charCodeAt(i) === fence.char) i++;
  return i - first >= fence.length && skipSpace(line, i) === line.length;
}

/** Whether line `j` exists and carries on the paragraph or list item above it. */
function continues(lines: readonly string[], j: number): boolean {
  if (j >= lines.length) return false;
  const line = lines[j];
  const indent = skipSpace(line, 0);
  return !(
    indent === line.length ||
    headingLevel(line) > 0 ||
    isQuote(line, indent) ||
    bulletEnd(line, indent) >= 0 ||
    orderedEnd(line, indent) >= 0 ||
    openingFence(line, indent) !== null ||
    isTableStart(lines, j)
  );
}

/** A list item's line after its marker: the whitespace run (at least one) and the text. */
function itemText(line: string, markerEnd: number, breaks: boolean): string | null {
  const textStart = skipSpace(line, markerEnd);
  return textStart > markerEnd ? restOfLine(line, textStart, breaks) : null;
}

/** "[ ]", "[x]" or "[X]" then whitespace at `at`: the box's state and the text, or null. */
function taskBox(
  line: string,
  at: number,
  breaks: boolean,
): { checked: boolean; text: string } | null {
  if (line.charCodeAt(at) !== 0x5b || line.charCodeAt(at + 2) !== 0x5d) return null;
  const mark = line[at + 1];
  if (mark !== " " && mark !== "x" && mark !== "X") return null;
  const text = itemText(line, at + 3, breaks);
  return text === null ? null : { checked: mark !== " ", text };
}

// ---------------------------------------------------------------------------
// Blocks

// Each entry of the fragment (one tag or item) starts with a constant piece
// that carries the LF separating it from the entry before, so the output
// holds few pieces.

/** The opening piece of a table cell, by tag and column alignment. */
function cellOpening(tag: "th" | "td", alignment: ColumnAlignment): string {
  return CELL_OPENINGS[tag][alignment ?? "none"];
}

const CELL_OPENINGS = Object.fromEntries(
  (["th", "td"] as const).map((tag) => [
    tag,
    {
      none: `\n<${tag}>`,
      left: `\n<${tag} style="text-align:left">`,
      right: `\n<${tag} style="text-align:right">`,
      center: `\n<${tag} style="text-align:center">`,
    },
  ]),
) as Record<"th" | "td", Record<"none" | "left" | "right" | "center", string>>;

/** By heading level: the heading's tags. */
const HEADING_OPENINGS = ["", "\n<h1>", "\n<h2>", "\n<h3>", "\n<h4>", "\n<h5>", "\n<h6>"];
const HEADING_CLOSINGS = ["", "</h1>", "</h2>", "</h3>", "</h4>", "</h5>", "</h6>"];

/**
 * The whole document as an HTML fragment, one tag or item per line. Lists do
 * not nest, quotes do not nest, and there are no thematic breaks, underlined
 * headings or raw HTML.
 */
export function markdownToHtml(markdown: string): string {
  const crs = markdown.includes("\r");
  const text = crs ? markdown.replace(/\r\n/g, "\n") : markdown;
  const lines = text.split("\n");
  // Whether a line may hold a line terminator other than LF.
  const breaks = (crs && text.includes("\r")) || text.includes("\u2028") || text.includes("\u2029");
  const out = new Output();
  let list: "ul" | "ol" | null = null;
  const closeList = () => {
    if (list) out.push(list === "ul" ? "\n</ul>" : "\n</ol>");
    list = null;
  };
  const openList = (tag: "ul" | "ol") => {
    if (list === tag) return;
    closeList();
    out.push(tag === "ul" ? "\n<ul>" : "\n<ol>");
    list = tag;
  };

  let i = 0;
  // Gathers an item's text: its own, then each following line that
  // continues, trimmed. Leaves `i` at the first line not taken.
  const gather = (first: string): string => {
    let text = first;
    for (i += 1; continues(lines, i); i++) text += ` ${lines[i].trim()}`;
    return text;
  };

  while (i < lines.length) {
    const line = lines[i];
    const indent = skipSpace(line, 0);

    if (indent === line.length) {
      closeList();
      i += 1;
      continue;
    }

    const fence = openingFence(line, indent);
    if (fence) {
      closeList();
      let end = i + 1;
      while (end < lines.length && !closesFence(lines[end], fence)) end++;
      const mermaid = fence.info.toLowerCase() === "mermaid";
      out.push(mermaid ? '\n<pre class="mermaid">' : "\n<pre><code>");
      const code = lines.slice(i + 1, end).join("\n");
      writeEscaped(code, 0, code.length, out);
      out.push(mermaid ? "</pre>" : "</code></pre>");
      i = end + 1;
      continue;
    }

    const level = headingLevel(line);
    const heading = level > 0 ? restOfLine(line, skipSpace(line, level), breaks) : null;
    if (heading !== null) {
      closeList();
      out.push(HEADING_OPENINGS[level]);
      writeInline(heading, out);
      out.push(HEADING_CLOSINGS[level]);
      i += 1;
      continue;
    }

    if (isQuote(line, indent)) {
      closeList();
      let quote: string | null = null;
      for (let mark = indent; mark >= 0; mark = i < lines.length ? quoteMark(lines[i]) : -1) {
        const quoted = lines[i++];
        const rest = quoted.slice(mark + 1 + (isSpace(quoted.charCodeAt(mark + 1)) ? 1 : 0));
        quote = quote === null ? rest : `${quote} ${rest}`;
      }
      out.push("\n<blockquote>");
      writeInline(quote ?? "", out);
      out.push("</blockquote>");
      continue;
    }

    const bullet = bulletEnd(line, indent);
    if (bullet >= 0) {
      const task = taskBox(line, skipSpace(line, bullet), breaks);
      const text = task ? task.text : itemText(line, bullet, breaks);
      if (text !== null) {
        openList("ul");
        if (!task) out.push("\n<li>");
        else if (task.checked) out.push('\n<li><input type="checkbox" disabled checked> ');
        else out.push('\n<li><input type="checkbox" disabled> ');
        writeInline(gather(text), out);
        out.push("</li>");
        continue;
      }
    }

    const ordered = orderedEnd(line, indent);
    const orderedText = ordered >= 0 ? itemText(line, ordered, breaks) : null;
    if (orderedText !== null) {
      openList("ol");
      out.push("\n<li>");
      writeInline(gather(orderedText), out);
      out.push("</li>");
      continue;
    }

    const table = tableHead(lines, i);
    if (table) {
      closeList();
      const { header } = table;
      const columns = alignments(table.delimiters);
      out.push("\n<table>\n<thead>\n<tr>");
      for (let k = 0; k < header.length; k++) {
        out.push(cellOpening("th", columns[k]));
        writeInline(header[k].text, out);
        out.push("</th>");
      }
      out.push("\n</tr>\n</thead>");
      i += 2;
      let body = false;
      while (i < lines.length && !isBlank(lines[i]) && lines[i].includes("|")) {
        const row = lines[i++];
        out.push(body ? "\n<tr>" : "\n<tbody>\n<tr>");
        body = true;
        // The row's cells cut to the header's count; a missing cell is empty.
        const cells = splitTableRow(row);
        for (let k = 0; k < header.length; k++) {
          out.push(cellOpening("td", columns[k]));
          if (k < cells.length) writeInline(cells[k].text, out);
          out.push("</td>");
        }
        out.push("\n</tr>");
      }
      out.push(body ? "\n</tbody>\n</table>" : "\n</table>");
      continue;
    }

    closeList();
    let paragraph = line;
    for (i += 1; continues(lines, i); i++) paragraph += ` ${lines[i]}`;
    out.push("\n<p>");
    writeInline(paragraph, out);
    out.push("</p>");
  }
  closeList();
  // Every entry began with the LF that separates it from the one before.
  return out.text().slice(1);
}
