// Markdown table rows: their cells (with the position of each within its
// line, which the editor's table widget places the cursor by), delimiter rows
// and column alignments, and where a table starts. The converter and the
// editor's table widget share these, so a table reads the same in both.
import { isBlank, isSpace, skipSpace } from "./text";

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

/** One alignment per cell of a delimiter row already split. */
export function alignments(delimiters: readonly TableCell[]): ColumnAlignment[] {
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
export function tableHead(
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
