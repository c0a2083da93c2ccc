// The text of a document as one LF-joined string. Documents are immutable, so
// the string made for one is kept with it and reused: the owner's echo of a
// reported text, or of a text it gave, costs no second copy of a large note.
import type { Text } from "@codemirror/state";

const textCache = new WeakMap<Text, string>();

// The latest document whose string was made or given, so that a string coming
// back (a saved text) finds its document again without building a new one.
let latest: { doc: Text; text: string } | null = null;

export function docText(doc: Text): string {
  let text = textCache.get(doc);
  if (text === undefined) {
    text = doc.toString();
    textCache.set(doc, text);
  }
  latest = { doc, text };
  return text;
}

/** Records that `doc` was built from `text`, which holds LF line breaks only. */
export function rememberText(doc: Text, text: string): void {
  textCache.set(doc, text);
  latest = { doc, text };
}

/** The document that `text` was lately made from or for, if any. */
export function knownDoc(text: string): Text | undefined {
  return latest !== null && latest.text === text ? latest.doc : undefined;
}
