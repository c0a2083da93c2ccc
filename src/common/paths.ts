// Path helpers. Every path on the page uses '/' as its separator; a Windows
// path keeps its drive letter (C:/notes/a.md).
import { isWindows } from "./platform";

/**
 * Turns the backslashes of a system path into '/'. Only on Windows: elsewhere
 * a backslash is an ordinary character of a file name and stays.
 */
export function normalizeSlashes(path: string): string {
  return isWindows ? path.replace(/\\/g, "/") : path;
}

/** The last component, either separator counting; the whole path when none is left. */
export function baseName(path: string): string {
  const pieces = path.replace(/[/\\]+$/, "").split(/[/\\]/);
  const last = pieces[pieces.length - 1];
  return last === "" ? path : last;
}

/** The folder holding a path ('/' only); "/" at the top, "C:/" for a drive. */
export function parentDir(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  const slash = trimmed.lastIndexOf("/");
  if (slash <= 0) return "/";
  const parent = trimmed.slice(0, slash);
  return /^[A-Za-z]:$/.test(parent) ? parent + "/" : parent;
}

export function joinPath(dir: string, name: string): string {
  return dir.endsWith("/") ? dir + name : dir + "/" + name;
}

/**
 * Whether a path begins with the folder and a '/' (the folder's own '/' when
 * it ends with one); a folder given as it is, is not inside itself. Case-sensitive.
 */
export function isInside(path: string, dir: string): boolean {
  const prefix = dir.endsWith("/") ? dir : dir + "/";
  return path !== dir && path.startsWith(prefix);
}

/** Moves a path along with a renamed or moved item `from` that is now `to`. */
export function remapPath(path: string, from: string, to: string): string {
  if (path === from) return to;
  if (!isInside(path, from)) return path;
  return joinPath(to, path.slice(from.length).replace(/^\//, ""));
}
