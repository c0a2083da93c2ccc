// Whether the document differs from the text it was last saved with, asked
// at every change without copying the document. The saved text is held as a
// document too; it mostly shares its structure with the one being edited
// (both stem from the same load or read), and comparing two documents skips
// what they share.
import { StateEffect, StateField, type EditorState, type Text } from "@codemirror/state";
import { docText, knownDoc } from "./text";
import type { DocumentChange } from "./types";

/** A new saved text; null takes the document as the transaction leaves it. */
export const setSaved = StateEffect.define<Text | null>();

/** The saved text; `savedDoc.init` sets it at creation, else the document counts as saved. */
export const savedDoc = StateField.define<Text>({
  create: (state) => state.doc,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setSaved)) value = effect.value ?? tr.newDoc;
    return value;
  },
});

/** The document for a saved text: one this editor made or took it from, else a new one. */
export function savedDocFor(state: EditorState, saved: string): Text {
  return knownDoc(saved) ?? state.toText(saved);
}

export const isModified = (state: EditorState): boolean => !state.doc.eq(state.field(savedDoc));

/** What the owner is told of a change: whether it differs from the saved text, and the text on demand. */
export function documentChange(state: EditorState): DocumentChange {
  const doc = state.doc;
  return { modified: isModified(state), text: () => docText(doc) };
}
