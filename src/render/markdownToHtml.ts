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
 * Whether `text` from `from` on holds no line terminator, so that a pattern
 * ending in "(.*)$" (where "." takes anything but a line terminator) matches
 * it. Lines are split at LF, so a CR or U+2028/U+2029 can still be inside.
 */
function restOfLine(text: string, from: number): string | null {
  const rest = text.slice(from);
  return LINE_TERMINATOR.test(rest) ? null : rest;
}

const LINE_TERMINATOR = /[\r\n\u2028\u2029]/;

/** "&", "<", ">" and the double quote as entities; the apostrophe stays. */
export function escapeHtml(text: string): string {
  if (!HTML_SPECIAL.test(text)) return text;
  // "&" first, so the entities written after it are not escaped again.
  // Split and join stay linear where a global replace with many matches in
  // a long text slows down.
  let out = text;
  if (out.includes("&")) out = out.split("&").join("&amp;");
  if (out.includes("<")) out = out.split("<").join("&lt;");
  if (out.includes(">")) out = out.split(">").join("&gt;");
  if (out.includes('"')) out = out.split('"').join("&quot;");
  return out;
}

const HTML_SPECIAL = /[&<>"]/;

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
  // the slice from `start`.
  let escaped: string | null = null;
  let segment = i;
  const content = (end: number): string =>
    escaped === null ? line.slice(start, end) : escaped + line.slice(segment, end);
  for (; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === BACKSLASH && line.charCodeAt(i + 1) === PIPE) {
      escaped = (escaped ?? "") + line.slice(segment, i) + "|";
      i += 1;
      segment = i + 1;
    } else if (c === PIPE) {
      const text = content(i);
      cells.push({ text: text.trim(), offset: start + skipSpace(text, 0) });
      start = i + 1;
      segment = start;
      escaped = null;
    }
  }
  const last = content(line.length);
  if (!isBlank(last)) cells.push({ text: last.trim(), offset: start + skipSpace(last, 0) });
  return cells;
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
  return splitTableRow(line).map(({ text }) => {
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
  if (index < 0 || index + 1 >= lines.length) return false;
  const line = lines[index];
  const next = lines[index + 1];
  if (!line.includes("|") || !isDelimiterRow(next)) return false;
  return splitTableRow(line).length === splitTableRow(next).length;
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

// Each delimiter found is noted by its kind at its position in a byte array
// as long as the text (kind + 1; 0 is no delimiter), so that writing the
// output is one pass over the text, with no sorting.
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
const scratch = new Uint8Array(4096);

function kindsFor(length: number): Uint8Array {
  if (length > scratch.length) return new Uint8Array(length);
  scratch.fill(0, 0, length);
  return scratch;
}

/** The delimiters of one text found so far, its links, and the scans that find them. */
class InlineScan {
  readonly kinds: Uint8Array;
  first: number;
  last = -1;
  /** Per link, in order: the href as written, and where its ")" ends. */
  readonly hrefs: string[] = [];
  readonly linkEnds: number[] = [];
  /** Link targets as [from, to) pairs, flat: delimiters inside them do not count. */
  readonly targets: number[] = [];
  // The first target not yet passed by the current scan.
  private target = 0;

  constructor(readonly text: string) {
    this.kinds = kindsFor(text.length);
    this.first = text.length;
  }

  mark(at: number, kind: number): void {
    this.kinds[at] = kind + 1;
    if (at < this.first) this.first = at;
    if (at > this.last) this.last = at;
  }

  /** Starts a scan of positions that never decrease. */
  restart(): void {
    this.target = 0;
  }

  /** `ch` at or after `from` outside every link target, or -1. */
  find(ch: string, from: number): number {
    const { text, targets } = this;
    let at = text.indexOf(ch, from);
    while (at !== -1) {
      while (this.target < targets.length && targets[this.target + 1] <= at) this.target += 2;
      if (this.target === targets.length || at < targets[this.target]) return at;
      at = text.indexOf(ch, targets[this.target + 1]);
    }
    return -1;
  }

  /** Links, as "\\[([^\\]]+)\\]\\(([^)]+)\\)" finds them left to right without overlap. */
  findLinks(): void {
    const { text } = this;
    // The next "]" and ")" found so far: searches only move forward, so
    // each character is looked at once.
    let bracket = -2;
    let paren = -2;
    let open = text.indexOf("[");
    while (open !== -1) {
      if (bracket !== -1 && bracket <= open) bracket = text.indexOf("]", open + 1);
      const close = bracket;
      if (close === -1) return;
      if (close > open + 1 && text.charCodeAt(close + 1) === 0x28) {
        if (paren !== -1 && paren < close + 2) paren = text.indexOf(")", close + 2);
        const end = paren;
        if (end === -1) return;
        if (end > close + 2) {
          this.mark(open, LINK_OPEN);
          this.mark(close, LINK_CLOSE);
          this.hrefs.push(escapeHtml(safeTarget(text.slice(close + 2, end))));
          this.linkEnds.push(end + 1);
          this.targets.push(close + 2, end);
          open = text.indexOf("[", end + 1);
          continue;
        }
      }
      open = text.indexOf("[", open + 1);
    }
  }

  /** Pairs as "c([^c]+)c" does for a one-character delimiter c. */
  pairSingles(ch: string, kind: number): void {
    this.restart();
    let a = this.find(ch, 0);
    while (a !== -1) {
      const b = this.find(ch, a + 1);
      if (b === -1) return;
      if (b > a + 1) {
        this.mark(a, kind);
        this.mark(b, kind + 1);
        a = this.find(ch, b + 1);
      } else {
        a = b;
      }
    }
  }

  /**
   * Pairs as "cc([^c]+)cc" does for a doubled delimiter c; answers where
   * each pair it used starts, in order.
   */
  pairDoubles(ch: string, kind: number): number[] {
    const { text } = this;
    const code = ch.charCodeAt(0);
    const used: number[] = [];
    this.restart();
    let s = this.find(ch, 0);
    while (s !== -1) {
      if (text.charCodeAt(s + 1) === code) {
        const q = this.find(ch, s + 2);
        if (q === -1) break;
        if (q > s + 2 && text.charCodeAt(q + 1) === code) {
          this.mark(s, kind);
          this.mark(q, kind + 1);
          used.push(s, q);
          s = this.find(ch, q + 2);
          continue;
        }
      }
      s = this.find(ch, s + 1);
    }
    return used;
  }

  /**
   * "*" emphasis, "(^|[^*])\\*([^*]+)\\*", over the stars that strong left:
   * a star opens when it starts the text or follows anything but a
   * remaining star, and closes at the next remaining star if something lies
   * between.
   */
  pairEmphasis(strong: readonly number[]): void {
    let k = 0;
    const remaining = (from: number): number => {
      let at = this.find("*", from);
      while (at !== -1) {
        while (k < strong.length && strong[k] + 1 < at) k++;
        if (k === strong.length || at < strong[k]) return at;
        at = this.find("*", at + 1);
      }
      return -1;
    };
    this.restart();
    let previous = -2;
    let t = remaining(0);
    while (t !== -1) {
      const u = remaining(t + 1);
      if (u === -1) return;
      if (previous !== t - 1 && u > t + 1) {
        this.mark(t, EM);
        this.mark(u, EM + 1);
        previous = u;
        t = remaining(u + 1);
      } else {
        previous = t;
        t = u;
      }
    }
  }

  /** The text with its delimiters written as tags, appended to `out` as pieces. */
  write(out: string[]): void {
    const { text, kinds } = this;
    const escape = HTML_SPECIAL.test(text) ? escapeHtml : (piece: string) => piece;
    let copied = 0;
    let opened = 0;
    let closed = 0;
    for (let at = this.first; at <= this.last; at++) {
      if (kinds[at] === 0) continue;
      const kind = kinds[at] - 1;
      if (at > copied) out.push(escape(text.slice(copied, at)));
      if (kind === LINK_OPEN) {
        out.push('<a href="', this.hrefs[opened++], '">');
        copied = at + 1;
      } else if (kind === LINK_CLOSE) {
        out.push("</a>");
        copied = this.linkEnds[closed++];
      } else {
        out.push(TAGS[kind]);
        copied = at + WIDTHS[kind];
      }
    }
    out.push(copied === 0 ? escape(text) : escape(text.slice(copied)));
  }
}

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
  if (!INLINE_SPECIAL.test(text)) return text;
  const out: string[] = [];
  writeInline(text, out);
  return out.join("");
}

// Any character that escaping or an inline step could change.
const INLINE_SPECIAL = /[&<>"`*_~[]/;

/** `inlineMarkdownToHtml` of `text`, appended to `out` as pieces. */
function writeInline(text: string, out: string[]): void {
  if (!INLINE_SPECIAL.test(text)) {
    out.push(text);
    return;
  }
  const scan = new InlineScan(text);
  if (text.includes("[")) scan.findLinks();
  if (text.includes("`")) scan.pairSingles("`", CODE);
  if (text.includes("*")) scan.pairEmphasis(scan.pairDoubles("*", STRONG));
  if (text.includes("_")) scan.pairSingles("_", EM);
  if (text.includes("~")) scan.pairDoubles("~", DEL);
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
function itemText(line: string, markerEnd: number): string | null {
  const textStart = skipSpace(line, markerEnd);
  return textStart > markerEnd ? restOfLine(line, textStart) : null;
}

/** "[ ]", "[x]" or "[X]" then whitespace at `at`: the box's state and the text, or null. */
function taskBox(line: string, at: number): { checked: boolean; text: string } | null {
  if (line.charCodeAt(at) !== 0x5b || line.charCodeAt(at + 2) !== 0x5d) return null;
  const mark = line[at + 1];
  if (mark !== " " && mark !== "x" && mark !== "X") return null;
  const text = itemText(line, at + 3);
  return text === null ? null : { checked: mark !== " ", text };
}

// ---------------------------------------------------------------------------
// Blocks

// The output is a list of pieces joined once at the end. Each entry of the
// fragment (one tag or item) starts with a constant piece that carries the LF
// separating it from the entry before, so the list stays short.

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

/**
 * The whole document as an HTML fragment, one tag or item per line. Lists do
 * not nest, quotes do not nest, and there are no thematic breaks, underlined
 * headings or raw HTML.
 */
export function markdownToHtml(markdown: string): string {
  const text = markdown.includes("\r") ? markdown.replace(/\r\n/g, "\n") : markdown;
  const lines = text.split("\n");
  const out: string[] = [];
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
      const code = escapeHtml(lines.slice(i + 1, end).join("\n"));
      if (fence.info.toLowerCase() === "mermaid")
        out.push('\n<pre class="mermaid">', code, "</pre>");
      else out.push("\n<pre><code>", code, "</code></pre>");
      i = end + 1;
      continue;
    }

    const level = headingLevel(line);
    const heading = level > 0 ? restOfLine(line, skipSpace(line, level)) : null;
    if (heading !== null) {
      closeList();
      out.push(`\n<h${level}>`);
      writeInline(heading, out);
      out.push(`</h${level}>`);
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
      const task = taskBox(line, skipSpace(line, bullet));
      const text = task ? task.text : itemText(line, bullet);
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
    const orderedText = ordered >= 0 ? itemText(line, ordered) : null;
    if (orderedText !== null) {
      openList("ol");
      out.push("\n<li>");
      writeInline(gather(orderedText), out);
      out.push("</li>");
      continue;
    }

    if (isTableStart(lines, i)) {
      closeList();
      const header = splitTableRow(line);
      const alignments = tableAlignments(lines[i + 1]);
      out.push("\n<table>\n<thead>\n<tr>");
      header.forEach((cell, k) => {
        out.push(cellOpening("th", alignments[k]));
        writeInline(cell.text, out);
        out.push("</th>");
      });
      out.push("\n</tr>\n</thead>");
      i += 2;
      let body = false;
      while (i < lines.length && !isBlank(lines[i]) && lines[i].includes("|")) {
        const row = lines[i++];
        out.push(body ? "\n<tr>" : "\n<tbody>\n<tr>");
        body = true;
        padCells(splitTableRow(row), header.length, row.length).forEach((cell, k) => {
          out.push(cellOpening("td", alignments[k]));
          writeInline(cell.text, out);
          out.push("</td>");
        });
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
  if (out.length > 0) out[0] = out[0].slice(1);
  return out.join("");
}
