// The shapes that the window's flows, its views and the backend share. They
// live below all of them, so that none of those imports another for a type.
import type { Eol } from "./wire";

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

export type SaveStatus = "saved" | "unsaved" | "saving" | "readonly" | "conflict";

/** The answer of the confirm dialog. */
export type ConfirmChoice = "discard" | "cancel" | "save";

export interface ConfirmLabels {
  discard: string;
  save: string;
  cancel?: string;
}

/** What the window's flows may ask of the sidebar's file tree while it is shown. */
export interface FileTreeHandle {
  /** Starts an inline new note in the folder of the selection. */
  newNote(): void;
  /** Starts an inline new folder in the folder of the selection. */
  newFolder(): void;
}

/**
 * The file tree's changes on disk, carried out by the window's folder flows,
 * which also report their failures and reload the tree.
 */
export interface TreeActions {
  onCreateFile(folder: string, name: string): Promise<void>;
  onCreateDir(folder: string, name: string): Promise<void>;
  onRename(path: string, name: string): Promise<void>;
  /** Moves the item into the folder. */
  onMove(path: string, folder: string): Promise<void>;
  /** Shows the item in the system's file manager. */
  onReveal(path: string): Promise<void>;
}

/** What the status bar's export pop-up asks for. */
export type ExportKind = "pdf" | "html" | "copy-html";

/** What the window's update notice shows; one value per window. */
export type UpdateStatus =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "upToDate" }
  /** The program was built without an update address: nothing was checked. */
  | { kind: "notSetUp" }
  | { kind: "available"; version: string; notes?: string }
  | { kind: "downloading"; percent: number | null }
  | { kind: "installed"; version: string }
  | { kind: "error"; message: string };

/** What the updater's download and installation report as it goes. */
export type UpdateDownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** The answer of a check in a program built without an update address: nothing was asked. */
export const updatesNotSetUp = "unconfigured";

/** A newer release found by the page's check; it holds a resource of the shell until closed. */
export interface UpdateHandle {
  readonly version: string;
  /** The release notes, or null when it has none. */
  readonly body: string | null;
  close(): Promise<void>;
  /** Downloads, verifies and installs the release now; rejects with the error text. */
  downloadAndInstall(onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
}
