import type { EditorState } from "@codemirror/state";

/**
 * The lines the selection touches, as one span of line numbers per selection
 * range: from the line of the range's start to the line of its end. Asking
 * costs a look at each range, however many lines a range covers.
 */
export interface CursorLines {
  has(line: number): boolean;
}

export function cursorLines(state: EditorState): CursorLines {
  const spans = state.selection.ranges.map((range) => [
    state.doc.lineAt(range.from).number,
    state.doc.lineAt(range.to).number,
  ]);
  return { has: (line) => spans.some(([first, last]) => line >= first! && line <= last!) };
}

/** Whether a selection range meets [from, to], its ends included. */
export function selectionTouches(state: EditorState, from: number, to: number): boolean {
  return state.selection.ranges.some((range) => range.from <= to && range.to >= from);
}
