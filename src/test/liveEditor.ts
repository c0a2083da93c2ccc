// Helpers for the live-rendering tests: a parsed editor state from a text with
// its selection written in, and a readable picture of decorations.
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorSelection, EditorState, type Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { onTestFinished, vi } from "vitest";
import { markdownExtension } from "../editor/extensions";

/**
 * A state, fully parsed unless asked otherwise, of `marked`, where each "‸" is a cursor and each pair
 * "«…»" a selected range; the marks themselves are not part of the text.
 */
export function stateOf(
  marked: string,
  extensions: Extension = [],
  { parsed = true } = {},
): EditorState {
  const ranges: { anchor: number; head: number }[] = [];
  let doc = "";
  let open = -1;
  for (const ch of marked) {
    if (ch === "‸") ranges.push({ anchor: doc.length, head: doc.length });
    else if (ch === "«") open = doc.length;
    else if (ch === "»") ranges.push({ anchor: open, head: doc.length });
    else doc += ch;
  }
  const selection = ranges.length
    ? EditorSelection.create(ranges.map((r) => EditorSelection.range(r.anchor, r.head)))
    : EditorSelection.cursor(doc.length);
  const state: EditorState = EditorState.create({
    doc,
    selection,
    extensions: [EditorState.allowMultipleSelections.of(true), markdownExtension, extensions],
  });
  return parsed ? fullyParsed(state) : state;
}

/**
 * The state with its syntax tree parsed to the end: the parse is finished in
 * place, and an empty transaction gives a state that carries its tree.
 */
export function fullyParsed(state: EditorState): EditorState {
  // No time limit: a loaded machine only makes the parse take longer.
  if (!ensureSyntaxTree(state, state.doc.length, Infinity)) throw new Error("parse did not finish");
  return state.update({}).state;
}

/** An editor view of `marked` (see `stateOf`), or of a state, in the page, gone after the test. */
export function viewOf(
  marked: string | EditorState,
  extensions: Extension = [],
  options: { parsed?: boolean } = {},
): EditorView {
  const view = new EditorView({
    state: typeof marked === "string" ? stateOf(marked, extensions, options) : marked,
    parent: document.body,
  });
  onTestFinished(() => {
    view.destroy();
    document.body.innerHTML = "";
  });
  return view;
}

export function mouseDown(target: Element, button = 0): MouseEvent {
  const event = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button });
  target.dispatchEvent(event);
  return event;
}

/**
 * The parser works to a time limit at each change and leaves the rest to
 * later, so how far a state is parsed depends on the machine's load. This
 * holds its clock for the test: a counter that moves `pace` per look at it,
 * so a walk parses as far on any machine, and a pace of 0 never lets the
 * limit run out. Returns the setter of the pace (0 at first).
 */
export function parserClock(): (pace: number) => void {
  let now = 0;
  let step = 0;
  const clock = vi.spyOn(Date, "now").mockImplementation(() => (now += step));
  onTestFinished(() => clock.mockRestore());
  return (pace) => void (step = pace);
}
