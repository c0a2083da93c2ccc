import type { DocumentCounts } from "./counts";

export type { DocumentCounts };

/** How the editor shows the active document: rendered in place, or as Markdown source. */
export type EditorMode = "rendered" | "code";

/** What the owner of an `Editor` may ask of it; every call is a no-op while no view exists. */
export interface EditorHandle {
  /** Opens the search panel and, one frame later, focuses and selects its search field. */
  openSearch(): void;
  /** Selects the next match of the panel's query; opens the panel while there is no query. */
  findNext(): void;
  /** Selects the previous match of the panel's query; opens the panel while there is no query. */
  findPrevious(): void;
}

/** A change of the document, as its owner is told of it. */
export interface DocumentChange {
  /** Whether the document now differs from its saved text. */
  modified: boolean;
  /** The whole LF-joined text after the change, made on first call only. */
  text(): string;
}

/** The owner's callbacks, read afresh at every call so the view never needs rebuilding for them. */
export interface EditorCallbacks {
  onChange(change: DocumentChange): void;
  /** The shown document's counts: when it is shown and whenever they change. */
  onCounts(counts: DocumentCounts): void;
  onSave(): void;
}
