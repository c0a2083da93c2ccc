// The document flows of a window: open, create, edit, save and close. Each
// reads the window through `state()` (as the last change left it) when it
// starts and after every await, and changes documents by path against the
// state current when its answer arrives, so nothing that happened meanwhile
// is overwritten.
import type { ConfirmChoice, ConfirmLabels, FileTreeHandle, OpenDocument } from "../common/types";
import type { Backend } from "../backend";
import {
  changeDoc,
  closeTabIn,
  conflictLabels,
  conflictQuestion,
  couldNot,
  documentFromFile,
  folderQuery,
  newQuery,
  occupiedTargetMessage,
  openQuery,
  toLF,
  untitledDocument,
} from "./features/documents/steps";
import { baseName, joinPath, parentDir } from "../common/paths";
import { readNote } from "./readNote";
import {
  activeDocOf,
  countSaving,
  isDirty,
  isEmptyWindow,
  type StateSnapshot,
  type WindowState,
} from "./state";

/** What the document flows ask of the backend. */
export type DocumentBridge = Pick<
  Backend,
  "readFile" | "saveFile" | "pickFile" | "pickFolder" | "pickSavePath" | "openNewWindow"
>;

/**
 * What the document flows use of the window: its backend, its state and the features they hand over
 * to.
 */
export interface FlowContext {
  bridge: DocumentBridge;
  /** Inside the desktop shell. */
  isNative(): boolean;
  /** The window as the last change left it, the shown document's latest text included. */
  state(): StateSnapshot;
  /** Applies a change to the state current at that moment. */
  update(change: (state: WindowState) => WindowState): void;
  askConfirm(message: string, labels?: ConfirmLabels): Promise<ConfirmChoice>;
  showToast(text: string): void;
  /** The next number of an untitled document: 1, 2, … for the life of the page. */
  nextUntitledNumber(): number;
  /** The sidebar's tree while it is shown. */
  treeHandle(): FileTreeHandle | null;
  addRecent(path: string, name: string, isFile: boolean): void;
  openFolder(path: string): Promise<void>;
  /** Resolves once the window has painted its last change and handled the input that came meanwhile. */
  painted(): Promise<void>;
}

/**
 * Where a file chooser starts: the project's folder, else the shown note's
 * folder, else null (the chooser's own default, the home folder).
 */
export function chooserFolder(state: StateSnapshot): string | null {
  if (state.root) return state.root.path;
  const doc = activeDocOf(state.docs, state.activePath);
  return doc && !doc.untitled ? parentDir(doc.path) : null;
}

/** A save chooser's proposal: the name inside the chooser's starting folder. */
export const proposedPath = (ctx: FlowContext, name: string) => {
  const folder = chooserFolder(ctx.state());
  return folder === null ? name : joinPath(folder, name);
};

const activeDoc = (ctx: FlowContext) => {
  const { docs, activePath } = ctx.state();
  return activeDocOf(docs, activePath);
};

/**
 * Reads the note at `path` into a new open document with LF text; a failed read rejects and is not
 * told here.
 */
export async function loadDocument(ctx: FlowContext, path: string): Promise<OpenDocument> {
  return documentFromFile(path, await readNote(ctx, path));
}

/** `work`; its failure is told in a toast by `step` and `name`, then passed on. */
async function told<T>(ctx: FlowContext, step: string, name: string, work: Promise<T>): Promise<T> {
  try {
    return await work;
  } catch (error) {
    ctx.showToast(couldNot(step, name, error));
    throw error;
  }
}

/** Loads a file to open it; a failure is told. */
const loadToOpen = (ctx: FlowContext, path: string) =>
  told(ctx, "open", baseName(path), loadDocument(ctx, path));

/**
 * Runs `work`, which reads the note at `path` and shows it, with the window
 * marked as opening it: it shows so and takes no key until the note is
 * painted, so that no key meant for the note lands anywhere meanwhile.
 */
export async function whileOpening<T>(
  ctx: Pick<FlowContext, "update" | "painted">,
  path: string,
  work: () => Promise<T>,
): Promise<T> {
  ctx.update((s) => ({ ...s, opening: path }));
  try {
    const done = await work();
    await ctx.painted();
    return done;
  } finally {
    ctx.update((s) => (s.opening === path ? { ...s, opening: null } : s));
  }
}

/**
 * Makes the file the window's single document, dropping the project and the other documents once
 * it has been read, and puts it first among the recent projects; a failed read leaves the window
 * as it was, told in a toast, and rejects.
 */
export async function openFile(ctx: FlowContext, path: string): Promise<void> {
  await whileOpening(ctx, path, async () => {
    const doc = await loadToOpen(ctx, path);
    ctx.update((s) => ({ ...s, root: null, docs: [doc], activePath: path }));
    ctx.addRecent(path, doc.name, true);
  });
}

/** Activates the file's tab, opening it as a new last tab when it is not open. */
export async function openTab(ctx: FlowContext, path: string): Promise<void> {
  if (ctx.state().docs.some((d) => d.path === path)) {
    ctx.update((s) => ({ ...s, activePath: path }));
    return;
  }
  await whileOpening(ctx, path, async () => {
    const doc = await loadToOpen(ctx, path);
    // A second open of the same path may have finished first: keep its tab.
    ctx.update((s) => ({
      ...s,
      docs: s.docs.some((d) => d.path === path) ? s.docs : [...s.docs, doc],
      activePath: path,
    }));
  });
}

/**
 * Replaces the window's content (project and documents) with one empty untitled document, shown as
 * code.
 */
export function newUntitled(ctx: FlowContext): void {
  const doc = untitledDocument(ctx.nextUntitledNumber());
  ctx.update((s) => ({ ...s, root: null, docs: [doc], activePath: doc.path, mode: "code" }));
}

/**
 * Sets the shown document's text; does nothing without a shown document or when the text is
 * unchanged.
 */
export function changeText(ctx: FlowContext, text: string): void {
  const path = ctx.state().activePath;
  if (path === null) return;
  ctx.update((s) =>
    s.docs.some((d) => d.path === path && d.text !== text)
      ? { ...s, docs: changeDoc(s.docs, path, (d) => ({ ...d, text })) }
      : s,
  );
}

/**
 * Writes the document's text, as the caller read it, to `path`. Keys typed
 * while the write is pending stay: the document takes the written text as
 * its saved text only. A target held by another open document is taken over
 * when that one is clean and refused (false) when it has unsaved edits, both
 * before the write and when it ends: edits typed into the holder while the
 * write was pending stay in the holder, which is then marked changed on disk.
 */
export async function writeDocument(
  ctx: FlowContext,
  doc: OpenDocument,
  path: string,
): Promise<boolean> {
  const dirtyHolder = (docs: readonly OpenDocument[]) =>
    path === doc.path ? undefined : docs.find((d) => d.path === path && isDirty(d));
  const refuse = (holder: OpenDocument) => {
    ctx.showToast(occupiedTargetMessage(holder.name));
    return false;
  };
  const before = dirtyHolder(ctx.state().docs);
  if (before) return refuse(before);
  const t = doc.text;
  ctx.update((s) => ({ ...s, savingPaths: countSaving(s.savingPaths, doc.path, 1) }));
  try {
    await ctx.bridge.saveFile(path, t, doc.eol);
  } catch (error) {
    ctx.update((s) => ({ ...s, savingPaths: countSaving(s.savingPaths, doc.path, -1) }));
    throw error;
  }
  const name = baseName(path);
  const after = dirtyHolder(ctx.state().docs);
  ctx.update((s) => {
    const savingPaths = countSaving(s.savingPaths, doc.path, -1);
    // Decided again on the state being changed, so a holder's edits are never dropped.
    if (after || dirtyHolder(s.docs))
      return {
        ...s,
        docs: changeDoc(s.docs, path, (d) => (isDirty(d) ? { ...d, diskChanged: true } : d)),
        savingPaths,
      };
    const others = s.docs.filter((d) => d.path !== path || d.path === doc.path);
    return {
      ...s,
      docs: changeDoc(others, doc.path, (d) => ({
        ...d,
        path,
        name,
        saved: t,
        untitled: false,
        diskChanged: false,
      })),
      activePath: s.activePath === doc.path ? path : s.activePath,
      savingPaths,
    };
  });
  if (after) return refuse(after);
  if (doc.untitled || path !== doc.path) ctx.addRecent(path, name, true);
  return true;
}

/** Writes the document to `path`; a failure is told, and the document stays as it was. */
const saveTo = (ctx: FlowContext, doc: OpenDocument, path: string) =>
  told(ctx, "save", baseName(path), writeDocument(ctx, doc, path));

/**
 * The action "save": writes the shown document when it has unsaved edits. An untitled one asks
 * where first; one changed on disk asks whether to overwrite or reload. A read-only document, a
 * cancelled question or a clean document writes nothing; a failed write is told in a toast and
 * rejects.
 */
export async function saveActive(ctx: FlowContext): Promise<void> {
  const doc = activeDoc(ctx);
  if (!doc || !doc.writable) return;
  if (doc.untitled) {
    const path = await ctx.bridge.pickSavePath(proposedPath(ctx, doc.name));
    if (path) await saveTo(ctx, doc, path);
    return;
  }
  if (doc.diskChanged) {
    const choice = await ctx.askConfirm(conflictQuestion(doc.name), conflictLabels);
    if (choice === "save") await saveTo(ctx, doc, doc.path);
    if (choice === "discard") await reloadDocument(ctx, doc);
    return;
  }
  if (isDirty(doc)) await saveTo(ctx, doc, doc.path);
}

async function reloadDocument(ctx: FlowContext, doc: OpenDocument): Promise<void> {
  const path = doc.path;
  const t = toLF((await told(ctx, "reload", doc.name, readNote(ctx, path))).text);
  ctx.update((s) => ({
    ...s,
    docs: changeDoc(s.docs, path, (d) => ({ ...d, text: t, saved: t, diskChanged: false })),
  }));
}

/** The action "save_as": the document lives on under the chosen path. */
export async function saveActiveAs(ctx: FlowContext): Promise<void> {
  const doc = activeDoc(ctx);
  if (!doc) return;
  const path = await ctx.bridge.pickSavePath(
    proposedPath(ctx, doc.untitled ? doc.name : baseName(doc.path)),
  );
  if (path) await saveTo(ctx, doc, path);
}

/** Closes a tab without a question; the tab strip offers this only for clean documents. */
export function closeTab(ctx: FlowContext, path: string): void {
  ctx.update((s) => ({ ...s, ...closeTabIn(s.docs, s.activePath, path) }));
}

/**
 * The action "new": a new note in the project's tree (named in place), else a new window with an
 * untitled document inside the shell, else an untitled document here.
 */
export async function handleNew(ctx: FlowContext): Promise<void> {
  if (ctx.state().root) ctx.treeHandle()?.newNote();
  else if (ctx.isNative()) await ctx.bridge.openNewWindow(newQuery);
  else newUntitled(ctx);
}

/** The action "new_folder": a new folder in the project's tree, named in place; without a project, nothing. */
export function handleNewFolder(ctx: FlowContext): void {
  if (ctx.state().root) ctx.treeHandle()?.newFolder();
}

/** The action "open": a window that already shows something opens a new window. */
export async function handleOpen(ctx: FlowContext): Promise<void> {
  const path = await ctx.bridge.pickFile(chooserFolder(ctx.state()));
  if (!path) return;
  if (ctx.isNative() && !isEmptyWindow(ctx.state()))
    await ctx.bridge.openNewWindow(openQuery(path));
  else await openFile(ctx, path);
}

/** The action "open_folder": as "open", for a folder chosen in the folder chooser. */
export async function handleOpenFolder(ctx: FlowContext): Promise<void> {
  const path = await ctx.bridge.pickFolder(chooserFolder(ctx.state()));
  if (!path) return;
  if (ctx.isNative() && !isEmptyWindow(ctx.state()))
    await ctx.bridge.openNewWindow(folderQuery(path));
  else await ctx.openFolder(path);
}
