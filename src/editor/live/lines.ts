// The line-start patterns of the rendered mode. Each is tried on the text of
// one line, anchored at its start; the first group is the indent, and the
// marker runs from the end of the indent to the end of the whole match.

export const headingPattern = /^(\s*)(#{1,6})(\s+)/;
export const quotePattern = /^(\s*)(>+)(\s?)/;
export const taskPattern = /^(\s*)([-*+])(\s+)\[([ xX])\](\s+)/;
export const bulletPattern = /^(\s*)([-*+])(\s+)/;

// The same patterns without their indent, tried where the indent ends. The
// indent is measured once: the anchored forms above would retry every shorter
// indent on a long run of white space before failing, which costs in
// proportion to the run on every visible line that holds one.
const indentPattern = /^\s*/;
const headingRest = /(#{1,6})\s+/y;
const quoteRest = />+\s?/y;
const taskRest = /[-*+]\s+\[([ xX])\](\s+)/y;
const bulletRest = /[-*+]\s+/y;

export type LineMarker =
  | { kind: "heading"; markerFrom: number; markerTo: number; level: number }
  | { kind: "quote"; markerFrom: number; markerTo: number }
  | { kind: "task"; markerFrom: number; markerTo: number; boxFrom: number; checked: boolean }
  | { kind: "bullet"; markerFrom: number; markerTo: number };

/**
 * The first of the heading, quote, task and bullet patterns that matches
 * `text`, with its offsets within the text; null when none does. A task's box
 * is the three characters that end where the white space after "]" begins.
 */
export function lineMarker(text: string): LineMarker | null {
  const markerFrom = indentPattern.exec(text)![0].length;
  const at = (pattern: RegExp) => {
    pattern.lastIndex = markerFrom;
    return pattern.exec(text);
  };
  let m: RegExpExecArray | null;
  if ((m = at(headingRest)))
    return { kind: "heading", markerFrom, markerTo: headingRest.lastIndex, level: m[1]!.length };
  if (at(quoteRest)) return { kind: "quote", markerFrom, markerTo: quoteRest.lastIndex };
  if ((m = at(taskRest))) {
    const markerTo = taskRest.lastIndex;
    return {
      kind: "task",
      markerFrom,
      markerTo,
      boxFrom: markerTo - m[2]!.length - 3,
      checked: m[1] !== " ",
    };
  }
  if (at(bulletRest)) return { kind: "bullet", markerFrom, markerTo: bulletRest.lastIndex };
  return null;
}
