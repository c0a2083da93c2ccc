// The shown document's text lives in the editor while it is typed; the window
// state takes it in only when something needs it. Per key press this costs
// nothing in proportion to the note's length: the editor says whether the
// text differs from its saved text, and only a change of that answer (the
// first key after a save, an undo back to the saved text) brings the text in
// at once, so that every view of the state shows the right mark.
import type { DocumentChange } from "../editor";
import { isDirty, type WindowState } from "./state";
import type { Store } from "../common/store";

/** The bridge between the editor's text and the window state's copy of it. */
export interface LiveText {
  /** The editor's report of a change to the open document `id`. */
  changed(id: string, change: DocumentChange): void;
  /** Brings the latest reported text into the state; call before reading or changing it. */
  flush(): void;
}

/**
 * Keeps the editor's latest report for `store` and writes its text in only on `flush`, when
 * another document reports, or when the document's dirty mark changes.
 */
export function createLiveText(store: Store<WindowState>): LiveText {
  let pending: { id: string; change: DocumentChange } | null = null;

  const flush = () => {
    if (pending === null) return;
    const { id, change } = pending;
    pending = null;
    const text = change.text();
    store.update((s) =>
      s.docs.some((d) => d.id === id && d.text !== text)
        ? { ...s, docs: s.docs.map((d) => (d.id === id ? { ...d, text } : d)) }
        : s,
    );
  };

  const dirtyInState = (id: string) => {
    const doc = store.get().docs.find((d) => d.id === id);
    return doc !== undefined && isDirty(doc);
  };

  return {
    changed(id, change) {
      if (pending !== null && pending.id !== id) flush();
      const before = pending !== null ? pending.change.modified : dirtyInState(id);
      pending = { id, change };
      if (change.modified !== before) flush();
    },
    flush,
  };
}
