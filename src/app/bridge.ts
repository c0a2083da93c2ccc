// The page's only road to the native side: one wrapper per command, one
// subscription per event, the page's own window and the file dialogs. Inside
// the desktop shell every call goes to the native side; in a plain browser it
// falls back to an in-memory demonstration workspace and local storage. The
// shell's page-side modules are loaded on first use, so a plain browser never
// loads them.
import { demoFiles, demoRecents, demoTree } from "./demoWorkspace";
import { baseName, normalizeSlashes } from "./paths";
import { isNative } from "./platform";
import {
  defaultSettings,
  type DefaultAppStatus,
  type DialogFilter,
  type Eol,
  type FileContent,
  type RecentProject,
  type Settings,
  type TreeNode,
} from "./records";

export { demoFiles, demoRecents, demoTree };

export const markdownFilter: DialogFilter = Object.freeze({
  name: "Markdown",
  extensions: Object.freeze(["md", "markdown", "mdown", "txt"]) as string[],
});

export const recentsStorageKey = "tavro.recents";
export const settingsStorageKey = "tavro.settings";

/** The attribute that makes an element a drag region of its window. */
export const dragRegionAttribute = "data-drag-region";

export const noop = (): void => undefined;

export type Unsubscribe = () => void;

const commands = () => import("../shell/commands");
const events = () => import("../shell/events");
const shellWindow = () => import("../shell/window");
const dialogs = () => import("../shell/dialogs");

/** Invokes a native command; resolves with its answer, rejects with its error text. */
export async function invokeCommand<T = unknown>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const { invoke } = await commands();
  return invoke<T>(name, args);
}

/** A record laid over defaults: every key of the defaults, replaced where the record has it. */
export function layOver<T extends object>(defaults: T, record: unknown): T {
  return { ...defaults, ...(record as Partial<T>) };
}

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function detectEol(text: string): Eol {
  return text.includes("\r\n") ? "\r\n" : "\n";
}

// --- local storage (plain browser only; every failure is swallowed) --------

function readStored(key: string): unknown {
  const text = globalThis.localStorage.getItem(key);
  if (text === null) throw new Error(`nothing stored under ${key}`);
  return JSON.parse(text);
}

function writeStored(key: string, value: unknown): void {
  try {
    globalThis.localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Storage full or forbidden: the browser demonstration simply forgets.
  }
}

// --- documents and folders --------------------------------------------------

export async function readFile(path: string): Promise<FileContent> {
  if (isNative()) return invokeCommand<FileContent>("read_file", { path });
  const text = demoFiles.get(path) ?? `# ${baseName(path)}\n\n(new file)\n`;
  return { text, writable: true, eol: detectEol(text) };
}

export async function saveFile(path: string, text: string, eol: Eol): Promise<void> {
  if (isNative()) {
    await invokeCommand("save_file", { path, text, eol });
    return;
  }
  demoFiles.set(path, eol === "\r\n" ? text.replace(/\n/g, "\r\n") : text);
}

export async function readDirTree(path: string): Promise<TreeNode> {
  if (isNative()) return invokeCommand<TreeNode>("read_dir_tree", { path });
  return demoTree;
}

export async function countMarkdown(path: string): Promise<number> {
  if (isNative()) return invokeCommand<number>("count_markdown", { path });
  const prefix = path + "/";
  return [...demoFiles.keys()].filter((p) => p.startsWith(prefix)).length;
}

async function nativeOnly(name: string, args: Record<string, unknown> = {}): Promise<void> {
  if (isNative()) await invokeCommand(name, args);
}

export const createFile = (path: string) => nativeOnly("create_file", { path });
export const createDir = (path: string) => nativeOnly("create_dir", { path });
export const renamePath = (from: string, to: string) => nativeOnly("rename_path", { from, to });
export const revealInFinder = (path: string) => nativeOnly("reveal_in_finder", { path });

// --- recent projects and settings ------------------------------------------

export async function loadRecents(): Promise<RecentProject[]> {
  if (isNative()) {
    try {
      return await invokeCommand<RecentProject[]>("load_recents");
    } catch {
      return [];
    }
  }
  try {
    const stored = readStored(recentsStorageKey);
    if (!Array.isArray(stored)) throw new Error("stored recents are not a list");
    return stored as RecentProject[];
  } catch {
    return demoRecents();
  }
}

export async function saveRecents(recents: RecentProject[]): Promise<void> {
  if (isNative()) return nativeOnly("save_recents", { recents });
  writeStored(recentsStorageKey, recents);
}

export async function loadSettings(): Promise<Settings> {
  if (isNative()) return layOver(defaultSettings, await invokeCommand("load_settings"));
  try {
    const stored = readStored(settingsStorageKey);
    if (!isPlainObject(stored)) throw new Error("stored settings are not a record");
    return layOver(defaultSettings, stored);
  } catch {
    return { ...defaultSettings };
  }
}

export async function saveSettings(settings: Settings): Promise<void> {
  if (isNative()) return nativeOnly("save_settings", { settings });
  writeStored(settingsStorageKey, settings);
}

// --- windows, updates, the default app ----------------------------------------

export const openNewWindow = (query: string) => nativeOnly("open_new_window", { query });

export async function windowReady(): Promise<string[]> {
  if (isNative()) return invokeCommand<string[]>("window_ready");
  return [];
}

export const reportWindowDocs = (root: string | null, docs: string[]) =>
  nativeOnly("report_window_docs", { root, docs });

export const setWatch = (root: string | null, files: string[]) =>
  nativeOnly("set_watch", { root, files });

export const cancelQuit = () => nativeOnly("cancel_quit");

export async function claimUpdateCheck(): Promise<boolean> {
  if (isNative()) return invokeCommand<boolean>("claim_update_check");
  return false;
}

export async function defaultAppStatus(): Promise<DefaultAppStatus> {
  if (isNative()) return invokeCommand<DefaultAppStatus>("default_app_status");
  return { method: "none", isDefault: null };
}

export const makeDefaultApp = () => nativeOnly("make_default_app");

/** Asked of the native side without a test first; a plain browser rejects. */
export async function exportPdf(path: string): Promise<void> {
  await invokeCommand("export_pdf", { path });
}

// --- events -----------------------------------------------------------------------

async function subscribe<T>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> {
  if (!isNative()) return noop;
  const { listen } = await events();
  return listen<T>(event, handler);
}

/** The menu's actions for this window, by their action id. */
export const listenMenu = (handler: (action: string) => void) => subscribe("menu", handler);

export const listenFsChanged = (handler: (paths: string[]) => void) =>
  subscribe("fs-changed", handler);

export const listenOpenPaths = (handler: (paths: string[]) => void) =>
  subscribe("open-paths", handler);

export const listenSettingsChanged = (handler: (settings: Settings) => void) =>
  subscribe<unknown>("settings-changed", (payload) => handler(layOver(defaultSettings, payload)));

// --- the page's own window -----------------------------------------------------------

/** Asks to close the window; its close request then runs the `interceptClose` handler. */
export async function closeWindow(): Promise<void> {
  if (!isNative()) return;
  await (await shellWindow()).close();
}

export async function setWindowTitle(title: string): Promise<void> {
  if (!isNative()) return;
  await (await shellWindow()).setTitle(title);
}

/**
 * Holds every close request of the window and asks `handler`: true destroys
 * the window, false (or a handler that fails) keeps it. Once the window is
 * being destroyed, further requests are ignored.
 */
export async function interceptClose(handler: () => Promise<boolean>): Promise<Unsubscribe> {
  if (!isNative()) return noop;
  const win = await shellWindow();
  let destroying = false;
  return win.onCloseRequested(async () => {
    if (destroying) return;
    let allowed = false;
    try {
      allowed = (await handler()) === true;
    } catch (error) {
      console.error(error);
    }
    if (!allowed || destroying) return;
    destroying = true;
    try {
      await win.destroy();
    } catch (error) {
      destroying = false;
      console.error(error);
    }
  });
}

/** Makes the elements that carry `dragRegionAttribute` move the window. */
export async function enableDragRegions(): Promise<Unsubscribe> {
  if (!isNative()) return noop;
  const { attachDragRegions } = await import("../shell/dragRegions");
  return attachDragRegions(document, dragRegionAttribute);
}

// --- dialogs ----------------------------------------------------------------------------

const chosenPath = (answer: unknown): string | null =>
  typeof answer === "string" && answer !== "" ? normalizeSlashes(answer) : null;

export async function pickFile(): Promise<string | null> {
  if (!isNative()) return "~/Documents/journal/ideas.md";
  const { open } = await dialogs();
  return chosenPath(await open({ directory: false, filters: [markdownFilter] }));
}

export async function pickFolder(): Promise<string | null> {
  if (!isNative()) return "~/Documents/journal";
  const { open } = await dialogs();
  return chosenPath(await open({ directory: true }));
}

export async function pickSavePath(
  defaultPath: string,
  filter: DialogFilter = markdownFilter,
): Promise<string | null> {
  if (!isNative()) {
    const answer = window.prompt("Save as (file name):", defaultPath);
    return answer ? answer : null;
  }
  const { save } = await dialogs();
  return chosenPath(await save({ defaultPath, filters: [filter] }));
}
