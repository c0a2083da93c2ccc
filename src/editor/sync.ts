import { EditorSelection, type Text } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { docText, historyExtension, type EditorCompartments } from "./extensions";

// The two ways a new text reaches the one view: another document shown in it,
// or the shown document's text changed from outside. Both are transactions of
// the existing view, so it is never rebuilt.

// Whether a document holds `value`. The document splits lines at CR LF and CR
// as well as LF, so a text that differs only in its line breaks is the same.
function holds(doc: Text, value: string): boolean {
  const text = docText(doc);
  return text === value || (value.includes("\r") && text === value.replace(/\r\n?/g, "\n"));
}

/**
 * Shows another document. The undo history starts afresh, even when the texts
 * are equal, so that undo can never carry one document's text into another.
 * A different text replaces the whole document with the cursor at the start,
 * scrolled into view; an equal text leaves cursor and scroll where they are.
 */
export function showDocument(view: EditorView, value: string, compartments: EditorCompartments) {
  const differs = !holds(view.state.doc, value);
  // Dropping the history field from the configuration discards its events;
  // the replacement in the same transaction is therefore not recorded.
  view.dispatch({
    ...(differs && {
      changes: { from: 0, to: view.state.doc.length, insert: view.state.toText(value) },
      selection: EditorSelection.cursor(0),
      scrollIntoView: true,
    }),
    effects: compartments.history.reconfigure([]),
  });
  view.dispatch({ effects: compartments.history.reconfigure(historyExtension) });
  if (differs) view.requestMeasure();
}

/**
 * Takes in a new text of the shown document (reloaded from disk, say). The
 * cursor keeps its offset, or moves to the new end when the text got shorter;
 * the view does not scroll. An equal text, such as the owner's echo of a
 * reported change, does nothing.
 */
export function takeExternalText(view: EditorView, value: string) {
  if (holds(view.state.doc, value)) return;
  const text = view.state.toText(value);
  const head = Math.min(view.state.selection.main.head, text.length);
  view.dispatch({
    changes: { from: 0, to: view.state.doc.length, insert: text },
    selection: EditorSelection.cursor(head),
  });
}
