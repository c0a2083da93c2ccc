// The line tests of the converter's block grammar: headings, quotes, list
// markers, task boxes, code fences, and whether a line carries on the
// paragraph above it. Each is a forward scan, never a pattern that can
// backtrack.
import { isTableStart } from "./table";
import { isSpace, skipSpace } from "./text";

/**
 * `text` from `from` on when it holds no line terminator, so that a pattern
 * ending in "(.*)$" (where "." takes anything but a line terminator) matches
 * it; otherwise null. Lines are split at LF, so a CR or U+2028/U+2029 can
 * still be inside, but only when the document holds one: `breaks` tells.
 */
export function restOfLine(text: string, from: number, breaks: boolean): string | null {
  const rest = text.slice(from);
  return breaks && LINE_BREAK.test(rest) ? null : rest;
}

/** The line terminators that splitting at LF leaves inside a line. */
const LINE_BREAK = /[\r\u2028\u2029]/;

/** "^(#{1,6})\s": the number of "#", or 0. */
export function headingLevel(line: string): number {
  let n = 0;
  while (line.charCodeAt(n) === 0x23) n++;
  return n >= 1 && n <= 6 && isSpace(line.charCodeAt(n)) ? n : 0;
}

// The line tests below take `indent`, the position of the line's first
// non-whitespace character, computed once per line.

/** "^\s*>": whether the line is a quote line. */
export function isQuote(line: string, indent: number): boolean {
  return line.charCodeAt(indent) === 0x3e;
}

/** The position of a quote line's ">", or -1. */
export function quoteMark(line: string): number {
  const indent = skipSpace(line, 0);
  return isQuote(line, indent) ? indent : -1;
}

/** "^\s*[-*+]\s": the position after the bullet sign, or -1. */
export function bulletEnd(line: string, indent: number): number {
  const c = line.charCodeAt(indent);
  return (c === 0x2d || c === 0x2a || c === 0x2b) && isSpace(line.charCodeAt(indent + 1))
    ? indent + 1
    : -1;
}

/** "^\s*\d+[.)]\s": the position after the "." or ")", or -1. */
export function orderedEnd(line: string, indent: number): number {
  const first = indent;
  let i = first;
  while (i < line.length && line.charCodeAt(i) >= 0x30 && line.charCodeAt(i) <= 0x39) i++;
  if (i === first) return -1;
  const c = line.charCodeAt(i);
  return (c === 0x2e || c === 0x29) && isSpace(line.charCodeAt(i + 1)) ? i + 1 : -1;
}

export interface Fence {
  char: number;
  length: number;
  info: string;
}

/** An opening fence: blanks, three or more "`" or "~", blanks, the info word. */
export function openingFence(line: string, indent: number): Fence | null {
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
export function closesFence(line: string, fence: Fence): boolean {
  const first = skipSpace(line, 0);
  let i = first;
  while (line.charCodeAt(i) === fence.char) i++;
  return i - first >= fence.length && skipSpace(line, i) === line.length;
}

/** Whether line `j` exists and carries on the paragraph or list item above it. */
export function continues(lines: readonly string[], j: number): boolean {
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
export function itemText(line: string, markerEnd: number, breaks: boolean): string | null {
  const textStart = skipSpace(line, markerEnd);
  return textStart > markerEnd ? restOfLine(line, textStart, breaks) : null;
}

/** "[ ]", "[x]" or "[X]" then whitespace at `at`: the box's state and the text, or null. */
export function taskBox(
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
