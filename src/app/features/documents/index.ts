// The window's documents: opening, creating, editing, saving and closing
// them, the tabs, the editor's mode, and the shown document's counts.
import type { ConfirmChoice, ConfirmLabels, OpenDocument } from "../../../common/types";
import { createStore } from "../../../common/store";
import type { DocumentChange, DocumentCounts, EditorMode } from "../../../editor";
import * as flows from "../../flows";
import type { LiveText } from "../../liveText";
import { run, feature, painted, type FeatureEnv } from "../feature";

/** The documents feature's slice of the window's state. */
export interface DocumentsState {
  /** In tab order; a path occurs at most once. */
  docs: OpenDocument[];
  activePath: string | null;
  mode: EditorMode;
  /** Paths whose write is pending, with the number of writes pending for each. */
  savingPaths: ReadonlyMap<string, number>;
  /** The note being read to be opened, until it is shown; the window takes no key meanwhile. */
  opening: string | null;
}

/** No documents, rendered mode, nothing saving or opening. */
export const initialDocumentsState: DocumentsState = {
  docs: [],
  activePath: null,
  mode: "rendered",
  savingPaths: new Map<string, number>(),
  opening: null,
};

/** What the document flows take from the window's other features. */
export interface DocumentsDeps {
  askConfirm(message: string, labels?: ConfirmLabels): Promise<ConfirmChoice>;
  showToast(text: string): void;
  addRecent(path: string, name: string, isFile: boolean): void;
  openFolder(path: string): Promise<void>;
}

/**
 * The documents feature: the document flows bound to this window, the tabs, the editor's mode
 * and the shown document's counts, which live in their own store.
 */
export function createDocuments(env: FeatureEnv, live: LiveText, deps: DocumentsDeps) {
  let untitledCounter = 0;
  const ctx: flows.FlowContext = {
    bridge: env.backend,
    isNative: () => env.backend.native,
    state: env.state,
    update: env.update,
    askConfirm: deps.askConfirm,
    showToast: deps.showToast,
    nextUntitledNumber: () => ++untitledCounter,
    treeHandle: env.tree,
    addRecent: deps.addRecent,
    openFolder: deps.openFolder,
    painted,
  };
  // Changes with every key press, so it lives apart from the window's state:
  // only the view that shows it renders again.
  const counts = createStore<DocumentCounts>({ words: 0, lines: 0 });
  const setMode = (mode: EditorMode) => env.update((s) => ({ ...s, mode }));

  return feature({
    counts,
    /** The editor's report of a change to the open document `id`. */
    changed: (id: string, change: DocumentChange) => live.changed(id, change),
    showCounts: (next: DocumentCounts) => counts.update(() => next),
    setMode,
    loadDocument: (path: string) => flows.loadDocument(ctx, path),
    /** Writes `doc` to `path` and marks it saved there (see `flows.writeDocument`). */
    write: (doc: OpenDocument, path: string) => flows.writeDocument(ctx, doc, path),
    /** The save chooser's proposal for a document named `name`. */
    proposedPath: (name: string) => flows.proposedPath(ctx, name),
    /** A click on a file of the tree: its tab, opened when needed. */
    openTreeFile: (path: string) => run(flows.openTab(ctx, path)),
    selectTab: (path: string) => env.update((s) => ({ ...s, activePath: path })),
    closeTab: (path: string) => flows.closeTab(ctx, path),
    /** Makes the file the window's one document. */
    openFile: (path: string) => flows.openFile(ctx, path),
    /** Activates the file's tab, opening it as a new last tab. */
    openTab: (path: string) => flows.openTab(ctx, path),
    newUntitled: () => flows.newUntitled(ctx),
    open: () => run(flows.handleOpen(ctx)),
    openFolder: () => run(flows.handleOpenFolder(ctx)),
    actions: {
      new: () => run(flows.handleNew(ctx)),
      new_folder: () => flows.handleNewFolder(ctx),
      open: () => run(flows.handleOpen(ctx)),
      open_folder: () => run(flows.handleOpenFolder(ctx)),
      save: () => run(flows.saveActive(ctx)),
      save_as: () => run(flows.saveActiveAs(ctx)),
      find: () => env.editor()?.openSearch(),
      find_next: () => env.editor()?.findNext(),
      find_prev: () => env.editor()?.findPrevious(),
      toggle_mode: () =>
        env.update((s) => ({ ...s, mode: s.mode === "rendered" ? "code" : "rendered" })),
    },
  });
}
