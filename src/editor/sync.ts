import { EditorSelection, type Text } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { docText, historyExtension, type EditorCompartments } from "./extensions";
import { savedDocFor, setSaved } from "./modified";
import { rememberText } from "./text";

// The ways a new text reaches the one view: another document shown in it, the
// shown document's text changed from outside, or its saved text changed.
// Each is a transaction of the existing view, so it is never rebuilt.

// Whether a document holds `value`. The document splits lines at CR LF and CR
// as well as LF, so a text that differs only in its line breaks is the same.
function holds(doc: Text, value: string): boolean {
  const text = docText(doc);
  return text === value || (value.includes("\r") && text === value.replace(/\r\n?/g, "\n"));
}

// The saved text as an effect: the new document itself when the two texts are
// one, so that comparing them later costs nothing.
const savedEffect = (view: EditorView, value: string, saved: string) =>
  setSaved.of(saved === value ? null : savedDocFor(view.state, saved));

const remember = (view: EditorView, value: string) => {
  if (!value.includes("\r")) rememberText(view.state.doc, value);
};

/**
 * Shows another document. The undo history starts afresh, even when the texts
 * are equal, so that undo can never carry one document's text into another.
 * A different text replaces the whole document with the cursor at the start,
 * scrolled into view; an equal text leaves cursor and scroll where they are.
 */
export function showDocument(
  view: EditorView,
  value: string,
  saved: string,
  compartments: EditorCompartments,
) {
  const differs = !holds(view.state.doc, value);
  // Dropping the history field from the configuration discards its events;
  // the replacement in the same transaction is therefore not recorded.
  view.dispatch({
    ...(differs && {
      changes: { from: 0, to: view.state.doc.length, insert: view.state.toText(value) },
      selection: EditorSelection.cursor(0),
      scrollIntoView: true,
    }),
    effects: [compartments.history.reconfigure([]), savedEffect(view, value, saved)],
  });
  if (differs) remember(view, value);
  view.dispatch({ effects: compartments.history.reconfigure(historyExtension) });
  if (differs) view.requestMeasure();
}

/**
 * Takes in a new text of the shown document (reloaded from disk, say). The
 * cursor keeps its offset, or moves to the new end when the text got shorter;
 * the view does not scroll. An equal text, such as the owner's echo of a
 * reported change, does nothing (false), its saved text included.
 */
export function takeExternalText(view: EditorView, value: string, saved: string): boolean {
  if (holds(view.state.doc, value)) return false;
  const text = view.state.toText(value);
  const head = Math.min(view.state.selection.main.head, text.length);
  view.dispatch({
    changes: { from: 0, to: view.state.doc.length, insert: text },
    selection: EditorSelection.cursor(head),
    effects: savedEffect(view, value, saved),
  });
  remember(view, value);
  return true;
}

/** Takes in a new saved text of the shown document, such as the text just written. */
export function takeSavedText(view: EditorView, saved: string) {
  view.dispatch({ effects: setSaved.of(savedDocFor(view.state, saved)) });
}
