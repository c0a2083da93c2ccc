// Paths that reach a window from outside: the start-up query of its page
// address, and the paths the native side hands it ("open-paths" and the
// answer of `window_ready`); and what the window tells the native side about
// itself so that such paths find it. Pure: the feature in index.ts acts on these.
import { baseName, isInside } from "../../../common/paths";
import type { OpenDocument } from "../../../common/types";

/** A name the window opens as a note; every other path opens as a folder. */
export const openableFilePattern = /\.(md|markdown|mdown|txt)$/i;

/** Whether the path's name opens as a note rather than as a folder. */
export const opensAsFile = (path: string): boolean => openableFilePattern.test(baseName(path));

/** What a new window does first. */
export type StartupOpen =
  | { kind: "new" }
  | { kind: "open"; path: string }
  | { kind: "folder"; path: string }
  | { kind: "pick"; what: "file" | "folder" };

/** What the page address asks a new window to do. */
export interface StartupQuery {
  /** The first of new, open, folder and pick that applies, or null for the welcome screen. */
  first: StartupOpen | null;
  /** The settings dialog is shown as well. */
  settings: boolean;
}

/** Reads the query of the page address; each value is decoded once ('+' reads as a space). */
export function readStartupQuery(search: string): StartupQuery {
  const query = new URLSearchParams(search);
  const pick = query.get("pick");
  let first: StartupOpen | null = null;
  if (query.get("new")) first = { kind: "new" };
  else if (query.has("open")) first = { kind: "open", path: query.get("open") ?? "" };
  else if (query.has("folder")) first = { kind: "folder", path: query.get("folder") ?? "" };
  else if (pick === "file" || pick === "folder") first = { kind: "pick", what: pick };
  return { first, settings: !!query.get("settings") };
}

/** The paths of the documents that have a file, in UTF-16 code unit order, one a line. */
export function savedDocsKey(docs: readonly OpenDocument[]): string {
  return docs
    .filter((d) => !d.untitled)
    .map((d) => d.path)
    .sort()
    .join("\n");
}

/** The window's folder and saved document paths, as the native side is told them. */
export interface WindowReport {
  root: string | null;
  docs: string[];
}

/**
 * What the window reports as its folder and documents. A start-up open still
 * in flight counts as what it opens, so that the native side never takes the
 * window for an empty one meanwhile and hands it a second path.
 */
export function windowReport(
  root: string | null,
  docs: readonly OpenDocument[],
  startupOpen: string | null,
): WindowReport {
  const key = savedDocsKey(docs);
  const paths = key === "" ? [] : key.split("\n");
  if (startupOpen !== null) {
    if (opensAsFile(startupOpen)) {
      if (!paths.includes(startupOpen)) paths.push(startupOpen);
      paths.sort();
    } else if (root === null) {
      return { root: startupOpen, docs: paths };
    }
  }
  return { root, docs: paths };
}

/** What the window does with one path handed to it from outside. */
export type Routed =
  | { path: string; then: "activate" }
  | { path: string; then: "tab" }
  | { path: string; then: "open" }
  | { path: string; then: "newWindow" };

/**
 * Judges every path of one list against the same state: an open document is
 * activated, a path below the folder opens as a tab, the first path opens
 * here when the window is empty, and any other goes to a new window (in a
 * plain browser it opens here).
 */
export function routePaths(
  paths: readonly string[],
  state: { root: string | null; docs: readonly OpenDocument[] },
  window: { native: boolean; empty: boolean },
): Routed[] {
  return paths.map((path, i): Routed => {
    if (state.docs.some((d) => d.path === path)) return { path, then: "activate" };
    if (state.root !== null && isInside(path, state.root)) return { path, then: "tab" };
    if (i === 0 && window.empty) return { path, then: "open" };
    return { path, then: window.native ? "newWindow" : "open" };
  });
}
