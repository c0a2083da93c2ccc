// The backend inside the desktop shell: every call goes to the native side
// through the shell's page-side modules. Command invocation is part of the
// page's first script, so that the window's first question goes out as soon
// as the page runs; the other modules are loaded on first use, so that a
// plain browser never loads them.
import { dragRegionAttribute } from "../common/dragRegion";
import { normalizeSlashes } from "../common/paths";
import {
  defaultSettings,
  type DefaultAppStatus,
  type FileContent,
  type RecentProject,
  type Settings,
  type UpdateProgress,
} from "../common/wire";
import { layOver, markdownFilter, type Backend, type Unsubscribe } from "./backend";
import type { CommandName } from "./commands";
import { invoke as shellInvoke } from "../shell/commands";
import { joinTreePaths, type RelativeTreeNode } from "./treePaths";

/**
 * A shell module loaded on first use, as one promise kept for every later use: calls made
 * one after another then reach the native side in that order (two separate `import()`
 * promises of one module may settle in either order, and a window's title sent as "Tavro"
 * and then as the note's name could end as "Tavro").
 */
function loadOnce<T>(load: () => Promise<T>): () => Promise<T> {
  let loaded: Promise<T> | null = null;
  return () => (loaded ??= load());
}

const events = loadOnce(() => import("../shell/events"));
const shellWindow = loadOnce(() => import("../shell/window"));
const dialogs = loadOnce(() => import("../shell/dialogs"));

/** Invokes a native command; resolves with its answer, rejects with its error text. */
function invoke<T = unknown>(name: CommandName, args: Record<string, unknown> = {}) {
  return shellInvoke<T>(name, args);
}

// The saved settings, asked for as the page starts; the window's first
// `loadSettings` takes this answer instead of asking again.
let earlySettings: Promise<unknown> | null = null;

/**
 * Asks the window's first question (its settings) and starts loading the
 * event module, before the views are even evaluated: the native side
 * answers while the first view renders, and the module is there by the time
 * the window subscribes.
 */
export function startShell(): void {
  earlySettings = invoke("load_settings");
  // Its rejection is the taker's to handle; none is reported before then.
  earlySettings.catch(() => undefined);
  void events();
}

/** A command whose answer means nothing to the page. */
async function call(name: CommandName, args: Record<string, unknown> = {}): Promise<void> {
  await invoke(name, args);
}

async function subscribe<T>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> {
  const { listen } = await events();
  return listen<T>(event, handler);
}

const chosenPath = (answer: unknown): string | null =>
  typeof answer === "string" && answer !== "" ? normalizeSlashes(answer) : null;

/**
 * The backend inside the desktop shell: each method is one native command or
 * event subscription; the shell's modules load on first use.
 */
export const nativeBackend: Backend = {
  native: true,

  readFile: (path) => invoke<FileContent>("read_file", { path }),
  saveFile: (path, text, eol) => call("save_file", { path, text, eol }),
  readDirTree: async (path) =>
    joinTreePaths(
      await invoke<RelativeTreeNode & { path: string }>("read_dir_tree", { path, relative: true }),
    ),
  countMarkdown: (path) => invoke<number>("count_markdown", { path }),
  createFile: (path) => call("create_file", { path }),
  createDir: (path) => call("create_dir", { path }),
  renamePath: (from, to) => call("rename_path", { from, to }),
  revealInFinder: (path) => call("reveal_in_finder", { path }),

  loadRecents: () => invoke<RecentProject[]>("load_recents").catch(() => []),
  saveRecents: (recents) => call("save_recents", { recents }),
  async loadSettings() {
    const answer = earlySettings ?? invoke("load_settings");
    earlySettings = null;
    return layOver(defaultSettings, await answer);
  },
  saveSettings: (settings) => call("save_settings", { settings }),

  openNewWindow: (query) => call("open_new_window", { query }),
  windowReady: () => invoke<string[]>("window_ready"),
  reportWindowDocs: (root, docs) => call("report_window_docs", { root, docs }),
  setWatch: (root, files) => call("set_watch", { root, files }),
  cancelQuit: () => call("cancel_quit"),
  claimUpdateCheck: () => invoke<boolean>("claim_update_check"),
  async checkForUpdate(timeoutMs) {
    const { check } = await import("../shell/updater");
    return check({ timeout: timeoutMs });
  },
  downloadUpdate: () => invoke<string | null>("download_update"),
  restartForUpdate: () => call("restart_for_update"),
  defaultAppStatus: () => invoke<DefaultAppStatus>("default_app_status"),
  makeDefaultApp: () => call("make_default_app"),

  listenMenu: (handler) => subscribe("menu", handler),
  listenFsChanged: (handler) => subscribe("fs-changed", handler),
  listenOpenPaths: (handler) => subscribe("open-paths", handler),
  listenUpdateProgress: (handler) => subscribe<UpdateProgress>("update-progress", handler),
  listenSettingsChanged: (handler) =>
    subscribe<unknown>("settings-changed", (payload) =>
      handler(layOver<Settings>(defaultSettings, payload)),
    ),

  async closeWindow() {
    await (await shellWindow()).close();
  },
  async setWindowTitle(title) {
    await (await shellWindow()).setTitle(title);
  },
  // The web view here drops the page's own window.print(); the shell runs
  // the same print dialog for the window. The printed document takes its
  // title from the page's until the printing is over.
  async printPage(name) {
    const shown = document.title;
    document.title = name;
    window.addEventListener("afterprint", () => (document.title = shown), { once: true });
    await (await shellWindow()).print(name);
  },
  async interceptClose(handler) {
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
  },
  async listenDroppedFiles(handler) {
    return (await shellWindow()).onFilesDropped(handler);
  },
  async enableDragRegions() {
    const { attachDragRegions } = await import("../shell/dragRegions");
    return attachDragRegions(document, dragRegionAttribute);
  },

  async pickFile(folder) {
    const { open } = await dialogs();
    return chosenPath(
      await open({ directory: false, filters: [markdownFilter], defaultPath: folder ?? undefined }),
    );
  },
  async pickFolder(folder) {
    const { open } = await dialogs();
    return chosenPath(await open({ directory: true, defaultPath: folder ?? undefined }));
  },
  async pickSavePath(defaultPath, filter = markdownFilter) {
    const { save } = await dialogs();
    return chosenPath(await save({ defaultPath, filters: [filter] }));
  },
};
