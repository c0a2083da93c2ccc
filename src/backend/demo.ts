// The backend of a plain browser: the in-memory demonstration workspace in
// place of the disk, local storage in place of the settings folder, and a
// window of its own that the page cannot close or retitle. Storage failures
// are swallowed: the demonstration simply forgets.
import { baseName } from "../common/paths";
import { defaultSettings, type Eol } from "../common/wire";
import { layOver, noop, type Backend } from "./backend";
import { demoFiles, demoRecents, demoTree } from "./demoWorkspace";

/** The local-storage key under which the plain browser keeps the recent projects, as JSON. */
export const recentsStorageKey = "tavro.recents";
/** The local-storage key under which the plain browser keeps the settings, as JSON. */
export const settingsStorageKey = "tavro.settings";

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function readStored(key: string): unknown {
  const text = globalThis.localStorage.getItem(key);
  if (text === null) throw new Error(`nothing stored under ${key}`);
  return JSON.parse(text);
}

function writeStored(key: string, value: unknown): void {
  try {
    globalThis.localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Storage full or forbidden.
  }
}

function detectEol(text: string): Eol {
  return text.includes("\r\n") ? "\r\n" : "\n";
}

const nothing = async (): Promise<void> => undefined;
const held = async () => noop;

/**
 * The backend of a plain browser: reads and writes go to the demonstration
 * workspace held in memory (lost on reload), recents and settings to local
 * storage; the choosers answer paths of the demonstration folder, the
 * window, watch and update commands do nothing or find nothing, and no
 * event ever arrives.
 */
export const demoBackend: Backend = {
  native: false,

  async readFile(path) {
    const text = demoFiles.get(path) ?? `# ${baseName(path)}\n\n(new file)\n`;
    return { text, writable: true, eol: detectEol(text) };
  },
  async saveFile(path, text, eol) {
    demoFiles.set(path, eol === "\r\n" ? text.replace(/\n/g, "\r\n") : text);
  },
  readDirTree: async () => demoTree,
  async countMarkdown(path) {
    const prefix = path + "/";
    return [...demoFiles.keys()].filter((p) => p.startsWith(prefix)).length;
  },
  createFile: nothing,
  createDir: nothing,
  renamePath: nothing,
  revealInFinder: nothing,

  async loadRecents() {
    try {
      const stored = readStored(recentsStorageKey);
      if (!Array.isArray(stored)) throw new Error("stored recents are not a list");
      return stored;
    } catch {
      return demoRecents();
    }
  },
  saveRecents: async (recents) => writeStored(recentsStorageKey, recents),
  async loadSettings() {
    try {
      const stored = readStored(settingsStorageKey);
      if (!isPlainObject(stored)) throw new Error("stored settings are not a record");
      return layOver(defaultSettings, stored);
    } catch {
      return { ...defaultSettings };
    }
  },
  saveSettings: async (settings) => writeStored(settingsStorageKey, settings),

  openNewWindow: nothing,
  windowReady: async () => [],
  reportWindowDocs: nothing,
  setWatch: nothing,
  cancelQuit: nothing,
  claimUpdateCheck: async () => false,
  checkForUpdate: async () => null,
  downloadUpdate: async () => null,
  restartForUpdate: nothing,
  defaultAppStatus: async () => ({ method: "none", isDefault: null }),
  makeDefaultApp: nothing,

  listenMenu: held,
  listenFsChanged: held,
  listenOpenPaths: held,
  listenSettingsChanged: held,
  listenUpdateProgress: held,

  closeWindow: nothing,
  setWindowTitle: nothing,
  printPage: async () => window.print(),
  interceptClose: held,
  listenDroppedFiles: held,
  enableDragRegions: held,

  pickFile: async () => "~/Documents/journal/ideas.md",
  pickFolder: async () => "~/Documents/journal",
  async pickSavePath(defaultPath) {
    const answer = window.prompt("Save as (file name):", defaultPath);
    return answer ? answer : null;
  },
};
