// The window's state and the values derived from it. Pure: the root `App`
// holds the state and renders from these.
import type { EditorMode } from "../editor";
import type { ConfirmLabels } from "../workspace/ConfirmDialog";
import {
  defaultSettings,
  type Eol,
  type RecentProject,
  type Settings,
  type TreeNode,
} from "../common/records";

/** One open document of a window. `saved` and `text` hold LF line endings only. */
export interface OpenDocument {
  /**
   * Which document this is, for the life of the page: kept when the document
   * is saved under a new path, so its undo history goes with it; never shared
   * by two documents, so undo never carries text from one into another.
   */
  id: string;
  /** The page path of its file, or "untitled-<n>" for a document never saved. */
  path: string;
  /** The tab and title name. */
  name: string;
  /** The text last read from or written to disk. */
  saved: string;
  /** The current text, as the editor last reported it. */
  text: string;
  writable: boolean;
  /** The line ending the file is written with. */
  eol: Eol;
  untitled?: boolean;
  /** The file changed on disk while the document had unsaved edits. */
  diskChanged?: boolean;
}

export interface ConfirmRequest {
  message: string;
  labels?: ConfirmLabels;
}

export interface WindowState {
  recents: RecentProject[];
  root: TreeNode | null;
  /** In tab order; a path occurs at most once. */
  docs: OpenDocument[];
  activePath: string | null;
  mode: EditorMode;
  sidebarCollapsed: boolean;
  /** Paths whose write is pending, with the number of writes pending for each. */
  savingPaths: ReadonlyMap<string, number>;
  confirmRequest: ConfirmRequest | null;
  toast: string | null;
  settings: Settings;
  settingsOpen: boolean;
  updateClaimed: boolean;
}

export const initialWindowState: WindowState = Object.freeze({
  recents: [],
  root: null,
  docs: [],
  activePath: null,
  mode: "rendered",
  sidebarCollapsed: false,
  savingPaths: new Map<string, number>(),
  confirmRequest: null,
  toast: null,
  settings: defaultSettings,
  settingsOpen: false,
  updateClaimed: false,
});

/** What a flow reads after each await: the window as of the latest render. */
export type StateSnapshot = Pick<WindowState, "root" | "docs" | "activePath" | "mode">;

export type SaveStatus = "saved" | "unsaved" | "saving" | "readonly" | "conflict";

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

export function activeDocOf(docs: readonly OpenDocument[], activePath: string | null) {
  return activePath === null ? null : (docs.find((d) => d.path === activePath) ?? null);
}

export function dirtyPathsOf(docs: readonly OpenDocument[]): ReadonlySet<string> {
  return new Set(docs.filter(isDirty).map((d) => d.path));
}

export function isEmptyWindow(state: Pick<StateSnapshot, "root" | "docs">): boolean {
  return state.root === null && state.docs.length === 0;
}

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

export const appName = "Tavro";

export function windowTitle(activeDoc: OpenDocument | null, dirtyPaths: ReadonlySet<string>) {
  if (!activeDoc) return appName;
  const mark = dirtyPaths.has(activeDoc.path) ? "• " : "";
  return `${mark}${activeDoc.name} — ${appName}`;
}
