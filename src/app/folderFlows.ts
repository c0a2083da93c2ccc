// The folder flows of a window: opening a folder as a project, the recent
// projects, opening recent or dropped items, the tree's file actions with
// the follow-up of moved paths, and the answer to changes on disk. Like the
// document flows they read the window through `state()` after every await
// and change documents by path against the state current at that moment.
import type { Backend } from "../backend";
import type { TreeActions } from "../common/types";
import { baseName, joinPath, normalizeSlashes, parentDir, remapPath } from "../common/paths";
import type { RecentProject } from "../common/wire";
import { changeDoc, couldNot, toLF } from "./features/documents/steps";
import {
  firstMarkdownFile,
  isAbsolutePath,
  isDirInTree,
  nameProblem,
  remappedRecents,
  renamedName,
  treeRefreshDelayMs,
  withMarkdownExtension,
  withRecent,
} from "./features/folder/steps";
import type { OpenDocument } from "../common/types";
import { opensAsFile } from "./features/opening/steps";
import { readNote } from "./readNote";
import { whileOpening } from "./flows";
import type { WindowState } from "./state";

/** What the folder flows ask of the backend. */
export type FolderBridge = Pick<
  Backend,
  | "readFile"
  | "readDirTree"
  | "countMarkdown"
  | "loadRecents"
  | "saveRecents"
  | "createFile"
  | "createDir"
  | "renamePath"
  | "revealInFinder"
>;

/**
 * What the folder flows use of the window: its backend, its state, timers and the document flows.
 */
export interface FolderContext {
  bridge: FolderBridge;
  /** The window as the last change left it. */
  state(): WindowState;
  update(change: (state: WindowState) => WindowState): void;
  showToast(text: string): void;
  /** The document flows this one hands over to. */
  loadDocument(path: string): Promise<OpenDocument>;
  openFile(path: string): Promise<void>;
  openTab(path: string): Promise<void>;
  /** Resolves once the window has painted its last change (soon, when it paints nothing). */
  painted(): Promise<void>;
  /** Milliseconds since the Unix epoch. */
  now(): number;
  /** The window's one pending tree refresh. */
  timers: {
    set(run: () => void, ms: number): unknown;
    clear(timer: unknown): void;
  };
}

/** Opens the folder as the window's project, with its first note shown. */
export async function openFolder(ctx: FolderContext, path: string): Promise<void> {
  const tree = await told(ctx, "open", baseName(path), ctx.bridge.readDirTree(path));
  ctx.update((s) => ({ ...s, root: tree, rootGone: false }));
  // The tree is shown before the first note is loaded: mounting its editor
  // takes long enough to hold back the tree's frame on a big folder.
  await ctx.painted();
  // Another folder opened meanwhile wins; a reload of this one does not.
  if (ctx.state().root?.path !== tree.path) return;
  const first = firstMarkdownFile(tree);
  if (first) {
    await whileOpening(ctx, first.path, async () => {
      const doc = await told(ctx, "open", first.name, ctx.loadDocument(first.path));
      ctx.update((s) => ({ ...s, docs: [doc], activePath: doc.path }));
    });
  } else {
    ctx.update((s) => ({ ...s, docs: [], activePath: null }));
  }
  void addRecent(ctx, tree.path, tree.name, false).catch(() => undefined);
}

/** `work`; its failure is told in a toast by `step` and `name`, then passed on. */
async function told<T>(ctx: FolderContext, step: string, name: string, work: Promise<T>) {
  try {
    return await work;
  } catch (error) {
    ctx.showToast(couldNot(step, name, error));
    throw error;
  }
}

/**
 * Puts the item first in the recent projects, read again just before, so
 * that entries other windows wrote meanwhile stay.
 */
export async function addRecent(
  ctx: FolderContext,
  path: string,
  name: string,
  isFile: boolean,
): Promise<void> {
  let fileCount: number | undefined;
  if (!isFile) fileCount = await ctx.bridge.countMarkdown(path).catch(() => undefined);
  const list = await ctx.bridge.loadRecents().catch(() => []);
  const entry: RecentProject = { path, name, isFile, openedAt: ctx.now() };
  if (fileCount !== undefined) entry.fileCount = fileCount;
  const recents = withRecent(list, entry);
  ctx.update((s) => ({ ...s, recents }));
  await ctx.bridge.saveRecents(recents);
}

/** Shows the recent projects others may have added, while the welcome screen shows. */
export async function reloadRecents(ctx: FolderContext): Promise<void> {
  const s = ctx.state();
  if (s.root !== null || s.docs.length > 0) return;
  const recents = await ctx.bridge.loadRecents();
  ctx.update((s) => ({ ...s, recents }));
}

/** Opens a recent entry; one that is gone stays in the list, unreported. */
export async function openRecent(ctx: FolderContext, entry: RecentProject): Promise<void> {
  if (entry.isFile) await ctx.openFile(entry.path);
  else await openFolder(ctx, entry.path);
}

/** Opens a path whose name is a note's as a note, and any other path as a folder project. */
export async function openPath(ctx: FolderContext, path: string): Promise<void> {
  if (opensAsFile(path)) await ctx.openFile(path);
  else await openFolder(ctx, path);
}

/** Opens the first dropped item; a bare name names nothing on disk and is passed over. */
export async function openDropped(ctx: FolderContext, paths: readonly string[]): Promise<void> {
  if (paths.length === 0) return;
  const path = normalizeSlashes(paths[0]);
  if (isAbsolutePath(path)) await openPath(ctx, path);
}

/** What the window tells when its project's folder can no longer be read. */
export function folderGoneMessage(path: string): string {
  return `The folder ${baseName(path)} is gone (${path}). Its open notes stay open: Save As keeps them elsewhere.`;
}

/**
 * Reads the project's tree again. A folder that can no longer be read
 * (deleted or moved away) shows an empty tree and is told once; its open
 * notes and their edits stay. A later reload that reads it shows it again.
 */
export async function refreshTree(ctx: FolderContext): Promise<void> {
  const root = ctx.state().root;
  if (!root) return;
  let tree;
  try {
    tree = await ctx.bridge.readDirTree(root.path);
  } catch {
    const s = ctx.state();
    if (s.root?.path !== root.path || s.rootGone) return;
    ctx.update((s) =>
      s.root?.path === root.path ? { ...s, root: { ...s.root, children: [] }, rootGone: true } : s,
    );
    ctx.showToast(folderGoneMessage(root.path));
    return;
  }
  // A folder closed or replaced meanwhile is not brought back.
  ctx.update((s) => (s.root?.path === root.path ? { ...s, root: tree, rootGone: false } : s));
}

/** Moves open documents, the active path and recent entries along with a renamed item. */
export async function remapOpenPaths(ctx: FolderContext, from: string, to: string): Promise<void> {
  ctx.update((s) => ({
    ...s,
    docs: s.docs.map((d) => {
      const path = remapPath(d.path, from, to);
      return path === d.path ? d : { ...d, path, name: baseName(path) };
    }),
    activePath: s.activePath === null ? null : remapPath(s.activePath, from, to),
  }));
  const recents = remappedRecents(await ctx.bridge.loadRecents(), from, to);
  if (!recents) return;
  ctx.update((s) => ({ ...s, recents }));
  await ctx.bridge.saveRecents(recents);
}

/**
 * The tree's file actions. A typed name that names nothing is refused in its
 * own words; a failure of the native side is told with the item's name and
 * the native side's text.
 */
export function treeActions(ctx: FolderContext): TreeActions {
  const reported = async (action: () => Promise<void>) => {
    try {
      await action();
    } catch {
      // Told where it failed.
    }
  };
  const checked = (name: string) => {
    const problem = nameProblem(name);
    if (problem === null) return;
    ctx.showToast(problem);
    throw problem;
  };
  const move = async (step: string, path: string, target: string) => {
    if (target === path) return;
    await told(ctx, step, baseName(path), ctx.bridge.renamePath(path, target));
    await remapOpenPaths(ctx, path, target).catch(() => undefined);
    await refreshTree(ctx);
  };
  return {
    onCreateFile: (folder, name) =>
      reported(async () => {
        checked(name);
        const path = joinPath(folder, withMarkdownExtension(name));
        await told(ctx, "create", baseName(path), ctx.bridge.createFile(path));
        await refreshTree(ctx);
        // Its own failure to open is told by the open.
        await ctx.openTab(path);
      }),
    onCreateDir: (folder, name) =>
      reported(async () => {
        checked(name);
        await told(ctx, "create", name, ctx.bridge.createDir(joinPath(folder, name)));
        await refreshTree(ctx);
      }),
    onRename: (path, name) =>
      reported(async () => {
        checked(name);
        const root = ctx.state().root;
        const isFolder = root !== null && isDirInTree(root, path);
        await move("rename", path, joinPath(parentDir(path), renamedName(path, name, isFolder)));
      }),
    onMove: (path, folder) => reported(() => move("move", path, joinPath(folder, baseName(path)))),
    onReveal: async (path) => {
      ctx.bridge.revealInFinder(path).catch(() => undefined);
    },
  };
}

/**
 * The window's answer to a change report: the tree reloads once, shortly
 * after the last of a run of reports, and every open document named by the
 * report, or whose folder it names, is read again.
 */
export function createChangeHandler(ctx: FolderContext) {
  let pending: unknown = null;
  const reread = async (path: string) => {
    let text: string;
    try {
      text = toLF((await readNote(ctx, path)).text);
    } catch {
      return;
    }
    ctx.update((s) => ({
      ...s,
      docs: changeDoc(s.docs, path, (d) => {
        if (text === d.saved) return d.diskChanged ? { ...d, diskChanged: false } : d;
        if (d.text === d.saved) return { ...d, text, saved: text, diskChanged: false };
        return d.diskChanged ? d : { ...d, diskChanged: true };
      }),
    }));
  };
  return {
    handleFsChanged(paths: readonly string[]): void {
      const s = ctx.state();
      if (s.root) {
        if (pending !== null) ctx.timers.clear(pending);
        pending = ctx.timers.set(() => {
          pending = null;
          void refreshTree(ctx);
        }, treeRefreshDelayMs);
      }
      const named = new Set(paths);
      for (const d of s.docs)
        if (!d.untitled && (named.has(d.path) || named.has(parentDir(d.path)))) void reread(d.path);
    },
    /** Drops the pending refresh (the window's page is going away). */
    dispose(): void {
      if (pending !== null) ctx.timers.clear(pending);
      pending = null;
    },
  };
}
