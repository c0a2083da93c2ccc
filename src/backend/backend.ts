// Everything the page asks of the world outside it: files and folders, the
// recent projects, settings, its window, the file choosers and the native
// side's events. Two implementations: the native side inside the desktop
// shell, and the demonstration workspace in a plain browser. One of them is
// chosen when the page starts (`chooseBackend`) and handed to the app.
import type {
  DefaultAppStatus,
  DialogFilter,
  Eol,
  FileContent,
  RecentProject,
  Settings,
  TreeNode,
  UpdateProgress,
} from "../common/wire";
import type { UpdateHandle, updatesNotSetUp } from "../common/types";

/** Ends the subscription to a native event that answered it. */
export type Unsubscribe = () => void;

/**
 * The page's one road outside itself. A method that reaches the native side
 * answers a promise that rejects with the native side's error text.
 */
export interface Backend {
  /** Inside the desktop shell: files are on disk and other windows are the native side's. */
  readonly native: boolean;

  // documents and folders
  readFile(path: string): Promise<FileContent>;
  /** Writes LF text with the given line ending. */
  saveFile(path: string, text: string, eol: Eol): Promise<void>;
  readDirTree(path: string): Promise<TreeNode>;
  countMarkdown(path: string): Promise<number>;
  createFile(path: string): Promise<void>;
  createDir(path: string): Promise<void>;
  renamePath(from: string, to: string): Promise<void>;
  revealInFinder(path: string): Promise<void>;

  // recent projects and settings
  /** Never fails: an unreadable list is an empty one. */
  loadRecents(): Promise<RecentProject[]>;
  saveRecents(recents: RecentProject[]): Promise<void>;
  /** The stored record laid over the defaults. */
  loadSettings(): Promise<Settings>;
  saveSettings(settings: Settings): Promise<void>;

  // windows, updates, the default app
  openNewWindow(query: string): Promise<void>;
  windowReady(): Promise<string[]>;
  reportWindowDocs(root: string | null, docs: string[]): Promise<void>;
  setWatch(root: string | null, files: string[]): Promise<void>;
  cancelQuit(): Promise<void>;
  claimUpdateCheck(): Promise<boolean>;
  /**
   * Asks the shell's updater for a newer release, failing after `timeoutMs`:
   * its handle, null when there is none, or `updatesNotSetUp` when the
   * program has no updater (nothing was asked).
   */
  checkForUpdate(timeoutMs: number): Promise<UpdateHandle | null | typeof updatesNotSetUp>;
  /** The native road: downloads into the waiting update; its version, or null when none is newer. */
  downloadUpdate(): Promise<string | null>;
  /** Asks every window to close; the waiting update is installed and the program started again. */
  restartForUpdate(): Promise<void>;
  defaultAppStatus(): Promise<DefaultAppStatus>;
  makeDefaultApp(): Promise<void>;

  // events sent to this window; each resolves once it is held
  /** The menu's actions for this window, by their action id. */
  listenMenu(handler: (action: string) => void): Promise<Unsubscribe>;
  listenFsChanged(handler: (paths: string[]) => void): Promise<Unsubscribe>;
  listenOpenPaths(handler: (paths: string[]) => void): Promise<Unsubscribe>;
  /** The saved record laid over the defaults. */
  listenSettingsChanged(handler: (settings: Settings) => void): Promise<Unsubscribe>;
  /** The progress of a `downloadUpdate` made by this window. */
  listenUpdateProgress(handler: (progress: UpdateProgress) => void): Promise<Unsubscribe>;

  // the page's own window
  /** Asks to close the window; its close request then runs the `interceptClose` handler. */
  closeWindow(): Promise<void>;
  setWindowTitle(title: string): Promise<void>;
  /**
   * Opens the print dialog for the page, which prints with its print rules;
   * printing to a file proposes "<name>.pdf" and the document's title is `name`.
   */
  printPage(name: string): Promise<void>;
  /**
   * Holds every close request of the window and asks `handler`: true destroys
   * the window, false (or a handler that fails) keeps it. Once the window is
   * being destroyed, further requests are ignored.
   */
  interceptClose(handler: () => Promise<boolean>): Promise<Unsubscribe>;
  /**
   * The local paths, in drop order, of the files another program drops on
   * the window (a drop on the page carries no paths of its own there).
   */
  listenDroppedFiles(handler: (paths: string[]) => void): Promise<Unsubscribe>;
  /** Makes the elements that carry `dragRegionAttribute` move the window. */
  enableDragRegions(): Promise<Unsubscribe>;

  // the file choosers: the chosen path, or null when cancelled; each starts
  // in the folder given (`defaultPath`'s folder for a save, proposing its
  // name), else in the home folder
  pickFile(folder?: string | null): Promise<string | null>;
  pickFolder(folder?: string | null): Promise<string | null>;
  pickSavePath(defaultPath: string, filter?: DialogFilter): Promise<string | null>;
}

/** The save chooser's filter for notes: the extensions a window opens as a note. */
export const markdownFilter: DialogFilter = Object.freeze({
  name: "Markdown",
  extensions: Object.freeze(["md", "markdown", "mdown", "txt"]) as string[],
});

/** An unsubscribe for a subscription that holds nothing. */
export const noop = (): void => undefined;

/** A record laid over defaults: every key of the defaults, replaced where the record has it. */
export function layOver<T extends object>(defaults: T, record: unknown): T {
  return { ...defaults, ...(record as Partial<T>) };
}
