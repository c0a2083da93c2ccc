// What the page and the native side send each other, in its JSON shapes.

/** A line ending: CR LF, or LF alone. */
export type Eol = "\r\n" | "\n";

/** The answer of `read_file`. */
export interface FileContent {
  text: string;
  writable: boolean;
  eol: Eol;
  /** Present when the read first finished a save of the file that had been cut short. */
  recovered?: true;
}

/** One entry of a folder tree; `children` only for folders. */
export interface TreeNode {
  path: string;
  name: string;
  dir: boolean;
  children?: TreeNode[];
}

/** One entry of the recent-projects list. */
export interface RecentProject {
  path: string;
  name: string;
  isFile: boolean;
  fileCount?: number;
  openedAt: number;
}

export type ThemeMode = "system" | "light" | "dark";
export type TextWidth = "narrow" | "wide" | "full";

export interface Settings {
  theme: ThemeMode;
  developerMode: boolean;
  zoom: number;
  textWidth: TextWidth;
}

export const defaultSettings: Settings = Object.freeze({
  theme: "system",
  developerMode: false,
  zoom: 1,
  textWidth: "narrow",
});

/** Whether and how the program can become the default for Markdown files. */
export interface DefaultAppStatus {
  method: string;
  isDefault: boolean | null;
}

/** A dialog filter: a name and the extensions it shows, without the dot. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** The payload of "update-progress": bytes received so far, and the announced size or null. */
export type UpdateProgress = [downloaded: number, total: number | null];
