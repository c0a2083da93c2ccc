// Pure steps of the folder flows: names typed in the tree, the tree lookups
// the flows need, and the rules of the recent-projects list.
import type { RecentProject, TreeNode } from "../../../common/wire";
import { baseName, isInside, remapPath } from "../../../common/paths";

/** The recent-projects list never holds more entries than this once the page wrote it. */
export const maxRecents = 12;

/** The tree reloads this long after the last of a run of change reports. */
export const treeRefreshDelayMs = 150;

/** The extension at the end of a name or path ('.' and what follows), or null. */
export function extensionOf(name: string): string | null {
  const match = /\.[^./]+$/.exec(name);
  return match ? match[0] : null;
}

/** The name unchanged when it has an extension, else followed by ".md". */
export const withMarkdownExtension = (name: string): string =>
  extensionOf(name) === null ? name + ".md" : name;

/**
 * The name a typed name gives an item: a file whose old name had an extension
 * keeps it when the typed name has none; a folder takes the name as typed.
 */
export function renamedName(oldPath: string, typed: string, isFolder: boolean): string {
  const old = extensionOf(oldPath);
  return !isFolder && old !== null && extensionOf(typed) === null ? typed + old : typed;
}

/**
 * Why a typed name cannot name an item of its folder, in the native side's
 * own words, or null when it can. Refused before any native call, so that a
 * name such as "../x" never reaches outside the folder it was typed in.
 */
export function nameProblem(name: string): string | null {
  if (name.includes("/") || name.includes("\\") || name === "..")
    return "Name can't contain slashes";
  if (name === "" || name === ".") return "Name can't be empty";
  return null;
}

/** Whether the loaded tree holds a folder with this path. */
export function isDirInTree(root: TreeNode, path: string): boolean {
  if (root.path === path) return root.dir;
  for (const child of root.children ?? []) {
    if (child.path === path) return child.dir;
    if (child.dir && isInside(path, child.path)) return isDirInTree(child, path);
  }
  return false;
}

const markdownName = /\.(md|markdown|mdown)$/i;

/** The first Markdown file in depth-first order through the sorted tree, or null. */
export function firstMarkdownFile(node: TreeNode): TreeNode | null {
  if (!node.dir) return markdownName.test(node.name) ? node : null;
  for (const child of node.children ?? []) {
    const found = firstMarkdownFile(child);
    if (found) return found;
  }
  return null;
}

/** The list with the entry first, no other entry of its path, cut to `maxRecents`. */
export function withRecent(list: readonly RecentProject[], entry: RecentProject): RecentProject[] {
  return [entry, ...list.filter((r) => r.path !== entry.path)].slice(0, maxRecents);
}

/** The list after a rename or move from `from` to `to`, or null when no entry moved. */
export function remappedRecents(
  list: readonly RecentProject[],
  from: string,
  to: string,
): RecentProject[] | null {
  let moved = false;
  const next = list.map((r) => {
    const path = remapPath(r.path, from, to);
    if (path === r.path) return r;
    moved = true;
    return { ...r, path, name: baseName(path) };
  });
  return moved ? next : null;
}

/**
 * Whether a dropped path names something on disk by itself: only absolute
 * paths are opened, never a bare name that the program would look up in its
 * own working folder.
 */
export const isAbsolutePath = (path: string): boolean =>
  path.startsWith("/") || /^[A-Za-z]:\//.test(path);
