// The page's own small Markdown-to-HTML converter: a fixed, line-based
// grammar used by the exports, plus the table and inline functions that the
// editor's table widget shares with it, so a table reads the same in both.
//
// Every function is pure and total. Every character of the input that
// reaches the output is escaped exactly once, so raw HTML comes out as text.
//
// Nothing here uses a regular expression that can backtrack without bound:
// line tests are hand-written scanners, and the inline patterns that remain
// each repeat a class that excludes the delimiter that ends them, so an
// attempt stops at the next delimiter and the whole pass stays linear.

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
  for (let i = from; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x0d || c === 0x0a || c === 0x2028 || c === 0x2029) return null;
  }
  return text.slice(from);
}

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };

/** "&", "<", ">" and the double quote as entities; the apostrophe stays. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"]/g, (c) => ESCAPES[c]);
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
  let parts: string[] = [];
  let segment = i;
  const finish = (end: number): string => {
    parts.push(line.slice(segment, end));
    const content = parts.join("");
    parts = [];
    return content;
  };
  const add = (content: string) => {
    cells.push({ text: content.trim(), offset: start + skipSpace(content, 0) });
  };
  while (i < line.length) {
    const c = line.charCodeAt(i);
    if (c === BACKSLASH && line.charCodeAt(i + 1) === PIPE) {
      parts.push(line.slice(segment, i), "|");
      i += 2;
      segment = i;
    } else if (c === PIPE) {
      add(finish(i));
      i += 1;
      start = i;
      segment = i;
    } else {
      i += 1;
    }
  }
  const last = finish(line.length);
  if (!isBlank(last)) add(last);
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

// The markers that stand for a link's "[" and for its "](target)" while the
// other inline steps run. The escaped text holds no raw "<", and those steps
// write "<" only at the start of their own tags, so the markers are unique.
const LINK_OPEN = "<1";
const LINK_CLOSE = "<2";

/** Finds `ch` at or after positions that never decrease, each character looked at once. */
function forwardFinder(text: string, ch: string): (from: number) => number {
  let found = -2;
  return (from) => {
    if (found === -1 || found >= from) return found;
    found = text.indexOf(ch, from);
    return found;
  };
}

/**
 * The escaped text with each link "[text](target)" turned into LINK_OPEN +
 * text + LINK_CLOSE, and the targets in order. Found as the pattern
 * "\[([^\]]+)\]\(([^)]+)\)" would find them, left to right and without
 * overlap, in linear time.
 */
function maskLinks(escaped: string): { masked: string; targets: string[] } {
  const targets: string[] = [];
  const pieces: string[] = [];
  const nextBracket = forwardFinder(escaped, "]");
  const nextParen = forwardFinder(escaped, ")");
  let copied = 0;
  let open = escaped.indexOf("[");
  while (open !== -1) {
    const close = nextBracket(open + 1);
    if (close === -1) break;
    if (close > open + 1 && escaped.charCodeAt(close + 1) === 0x28) {
      const end = nextParen(close + 2);
      if (end === -1) break;
      if (end > close + 2) {
        pieces.push(escaped.slice(copied, open), LINK_OPEN, escaped.slice(open + 1, close));
        pieces.push(LINK_CLOSE);
        targets.push(escaped.slice(close + 2, end));
        copied = end + 1;
        open = escaped.indexOf("[", copied);
        continue;
      }
    }
    open = escaped.indexOf("[", open + 1);
  }
  if (targets.length === 0) return { masked: escaped, targets };
  pieces.push(escaped.slice(copied));
  return { masked: pieces.join(""), targets };
}

/**
 * The link target as written into the attribute: "#" for a scheme that runs
 * script or carries a document (javascript:, vbscript:, data: other than
 * data:image/). Browsers ignore control characters and blanks in a URL's
 * scheme part, so those are left out before the scheme is compared.
 */
function safeTarget(target: string): string {
  const bare = target.replace(/[\u0000-\u0020]+/g, "").toLowerCase();
  if (bare.startsWith("javascript:") || bare.startsWith("vbscript:")) return "#";
  if (bare.startsWith("data:") && !bare.startsWith("data:image/")) return "#";
  return target;
}

/**
 * One text (a line, or lines joined) as inline HTML: escaped, then code
 * spans, strong, "*" emphasis, "_" emphasis, strikethrough and links, each
 * step over the result of the one before, so later steps also apply inside
 * earlier markup. A link's target is the one exception: it is set aside
 * before the other steps run and written back as escaped, so markup never
 * ends up inside an href.
 */
export function inlineMarkdownToHtml(text: string): string {
  // Most texts hold no markup at all; each step is skipped when its
  // delimiter is absent, which gives the same text.
  if (!/[&<>"`*_~[]/.test(text)) return text;
  const { masked, targets } = text.includes("[")
    ? maskLinks(escapeHtml(text))
    : { masked: escapeHtml(text), targets: [] };
  let html = masked;
  if (html.includes("`")) html = html.replace(/`([^`]+)`/g, "<code>$1</code>");
  if (html.includes("*")) {
    html = html
      .replace(/\*\*([^*]+)\*\*/g, "<strong>$1</strong>")
      .replace(/(^|[^*])\*([^*]+)\*/g, "$1<em>$2</em>");
  }
  if (html.includes("_")) html = html.replace(/_([^_]+)_/g, "<em>$1</em>");
  if (html.includes("~")) html = html.replace(/~~([^~]+)~~/g, "<del>$1</del>");
  if (targets.length === 0) return html;
  let opened = 0;
  return html.replace(/<[12]/g, (marker) =>
    marker === LINK_OPEN ? `<a href="${safeTarget(targets[opened++])}">` : "</a>",
  );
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

function cellPiece(tag: "th" | "td", cell: TableCell, alignment: ColumnAlignment): string {
  const style = alignment ? ` style="text-align:${alignment}"` : "";
  return `<${tag}${style}>${inlineMarkdownToHtml(cell.text)}</${tag}>`;
}

/**
 * The whole document as an HTML fragment, one tag or item per line. Lists do
 * not nest, quotes do not nest, and there are no thematic breaks, underlined
 * headings or raw HTML.
 */
export function markdownToHtml(markdown: string): string {
  const lines = markdown.replace(/\r\n/g, "\n").split("\n");
  const out: string[] = [];
  let list: "ul" | "ol" | null = null;
  const closeList = () => {
    if (list) out.push(`</${list}>`);
    list = null;
  };
  const openList = (tag: "ul" | "ol") => {
    if (list === tag) return;
    closeList();
    out.push(`<${tag}>`);
    list = tag;
  };

  let i = 0;
  // Gathers an item's text: its own, then each following line that
  // continues, trimmed. Leaves `i` at the first line not taken.
  const gather = (first: string): string => {
    const parts = [first];
    i += 1;
    while (continues(lines, i)) parts.push(lines[i++].trim());
    return parts.join(" ");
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
      out.push(
        fence.info.toLowerCase() === "mermaid"
          ? `<pre class="mermaid">${code}</pre>`
          : `<pre><code>${code}</code></pre>`,
      );
      i = end + 1;
      continue;
    }

    const level = headingLevel(line);
    const heading = level > 0 ? restOfLine(line, skipSpace(line, level)) : null;
    if (heading !== null) {
      closeList();
      out.push(`<h${level}>${inlineMarkdownToHtml(heading)}</h${level}>`);
      i += 1;
      continue;
    }

    if (isQuote(line, indent)) {
      closeList();
      const parts: string[] = [];
      for (
        let mark = quoteMark(line);
        mark >= 0;
        mark = i < lines.length ? quoteMark(lines[i]) : -1
      ) {
        const quoted = lines[i++];
        parts.push(quoted.slice(mark + 1 + (isSpace(quoted.charCodeAt(mark + 1)) ? 1 : 0)));
      }
      out.push(`<blockquote>${inlineMarkdownToHtml(parts.join(" "))}</blockquote>`);
      continue;
    }

    const bullet = bulletEnd(line, indent);
    if (bullet >= 0) {
      const textStart = skipSpace(line, bullet);
      const task = taskBox(line, textStart);
      if (task) {
        openList("ul");
        const checked = task.checked ? " checked" : "";
        const text = inlineMarkdownToHtml(gather(task.text));
        out.push(`<li><input type="checkbox" disabled${checked}> ${text}</li>`);
        continue;
      }
      const text = itemText(line, bullet);
      if (text !== null) {
        openList("ul");
        out.push(`<li>${inlineMarkdownToHtml(gather(text))}</li>`);
        continue;
      }
    }

    const ordered = orderedEnd(line, indent);
    const orderedText = ordered >= 0 ? itemText(line, ordered) : null;
    if (orderedText !== null) {
      openList("ol");
      out.push(`<li>${inlineMarkdownToHtml(gather(orderedText))}</li>`);
      continue;
    }

    if (isTableStart(lines, i)) {
      closeList();
      const header = splitTableRow(line);
      const alignments = tableAlignments(lines[i + 1]);
      out.push("<table>", "<thead>", "<tr>");
      header.forEach((cell, k) => out.push(cellPiece("th", cell, alignments[k])));
      out.push("</tr>", "</thead>");
      i += 2;
      let body = false;
      while (i < lines.length && !isBlank(lines[i]) && lines[i].includes("|")) {
        const row = lines[i++];
        if (!body) out.push("<tbody>");
        body = true;
        out.push("<tr>");
        padCells(splitTableRow(row), header.length, row.length).forEach((cell, k) =>
          out.push(cellPiece("td", cell, alignments[k])),
        );
        out.push("</tr>");
      }
      if (body) out.push("</tbody>");
      out.push("</table>");
      continue;
    }

    closeList();
    const parts = [line];
    i += 1;
    while (continues(lines, i)) parts.push(lines[i++]);
    out.push(`<p>${inlineMarkdownToHtml(parts.join(" "))}</p>`);
  }
  closeList();
  return out.join("\n");
}
