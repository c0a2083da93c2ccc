// The window's state and the values derived from it. Pure: the features
// keep the state, the views render from these.
import type { OpenDocument, SaveStatus } from "../common/types";
import type { DocumentsState } from "./features/documents";
import type { FolderState } from "./features/folder";
import type { FrameState } from "./features/frame";
import type { OpeningState } from "./features/opening";
import type { SettingsState } from "./features/settings";
import type { UpdatesState } from "./features/updates";

/**
 * The window's state: the slices of its features, each kept by the feature
 * that owns it (features/). The state starts as `initialWindowState` there.
 */
export type WindowState = FolderState &
  DocumentsState &
  SettingsState &
  FrameState &
  OpeningState &
  UpdatesState;

/** What a flow reads after each await: the window as the last change left it. */
export type StateSnapshot = Pick<WindowState, "root" | "docs" | "activePath" | "mode">;

/** Whether the document's text differs from what was last saved or read. */
export const isDirty = (doc: OpenDocument): boolean => doc.text !== doc.saved;

/** `savingPaths` with one more (`by` 1) or one fewer (`by` -1) write pending for `path`. */
export function countSaving(
  savingPaths: ReadonlyMap<string, number>,
  path: string,
  by: 1 | -1,
): ReadonlyMap<string, number> {
  const next = new Map(savingPaths);
  const count = (next.get(path) ?? 0) + by;
  if (count > 0) next.set(path, count);
  else next.delete(path);
  return next;
}

/** The document at `activePath`, or null when there is none. */
export function activeDocOf(docs: readonly OpenDocument[], activePath: string | null) {
  return activePath === null ? null : (docs.find((d) => d.path === activePath) ?? null);
}

/** The paths of the documents with unsaved edits. */
export function dirtyPathsOf(docs: readonly OpenDocument[]): ReadonlySet<string> {
  return new Set(docs.filter(isDirty).map((d) => d.path));
}

/** Whether the window shows neither a project nor a document (the welcome screen). */
export function isEmptyWindow(state: Pick<StateSnapshot, "root" | "docs">): boolean {
  return state.root === null && state.docs.length === 0;
}

/**
 * The status bar's save state of the shown document: read-only first, then a pending write, then a
 * disk conflict,
 * then unsaved edits.
 */
export function saveStatusOf(
  activeDoc: OpenDocument | null,
  savingPaths: ReadonlyMap<string, number>,
  dirtyPaths: ReadonlySet<string>,
): SaveStatus {
  if (!activeDoc) return "saved";
  if (!activeDoc.writable) return "readonly";
  if (savingPaths.has(activeDoc.path)) return "saving";
  if (activeDoc.diskChanged) return "conflict";
  if (dirtyPaths.has(activeDoc.path)) return "unsaved";
  return "saved";
}

/** The application's name as shown in window titles. */
export const appName = "Tavro";

/**
 * The window's title: the shown document's name, marked when unsaved, followed by the app's name.
 */
export function windowTitle(activeDoc: OpenDocument | null, dirtyPaths: ReadonlySet<string>) {
  if (!activeDoc) return appName;
  const mark = dirtyPaths.has(activeDoc.path) ? "• " : "";
  return `${mark}${activeDoc.name} — ${appName}`;
}
