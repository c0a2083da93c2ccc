// What the app controller may ask of the sidebar's file tree while it is shown.
export interface FileTreeHandle {
  /** Starts an inline new note in the folder of the selection. */
  newNote(): void;
  /** Starts an inline new folder in the folder of the selection. */
  newFolder(): void;
}

/** What the status bar's export pop-up asks for. */
export type ExportKind = "pdf" | "html" | "copy-html";
