// Inline Markdown within one text: code spans, strong, emphasis,
// strikethrough and links, turned into HTML in one forward scan per kind.
import { escapeHtml, Output, writeEscaped } from "./output";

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
export function writeInline(text: string, out: Output): void {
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
