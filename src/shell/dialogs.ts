// The native file choosers, transient for the page's window. Each resolves
// with the chosen path, or null when the user cancels.
import type { DialogFilter } from "../common/wire";
import { invoke } from "./commands";

export interface OpenOptions {
  directory: boolean;
  /** The folder the chooser starts in; the home folder without one. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface SaveOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

export const open = (options: OpenOptions) =>
  invoke<string | null>("shell:dialog_open", {
    directory: options.directory,
    defaultPath: options.defaultPath ?? null,
    filters: options.filters ?? [],
  });

export const save = (options: SaveOptions) =>
  invoke<string | null>("shell:dialog_save", {
    defaultPath: options.defaultPath ?? null,
    filters: options.filters ?? [],
  });
