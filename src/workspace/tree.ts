// Lookups in a folder's tree for the sidebar: where a node is, which folders
// lead to it, where a new item goes, and where a dragged item may be dropped.
import type { TreeNode } from "../common/wire";
import { isInside, parentDir } from "../common/paths";

/** The node with this path, searched depth-first, or null. */
export function findNode(root: TreeNode, path: string): TreeNode | null {
  if (root.path === path) return root;
  for (const child of root.children ?? []) {
    if (child.path === path) return child;
    if (child.dir && isInside(path, child.path)) {
      const found = findNode(child, path);
      if (found) return found;
    }
  }
  return null;
}

/**
 * The folders from the root down to the item's parent, the root included;
 * empty for the root itself; null when the item is not in the tree.
 */
export function ancestorDirs(root: TreeNode, path: string): string[] | null {
  if (root.path === path) return [];
  for (const child of root.children ?? []) {
    if (child.path === path) return [root.path];
    if (child.dir && isInside(path, child.path)) {
      const below = ancestorDirs(child, path);
      if (below) return [root.path, ...below];
    }
  }
  return null;
}

/** The folder that receives a new item: the selected folder, the selected file's folder, else the root. */
export function selectionFolder(root: TreeNode, selectedPath: string | null): string {
  if (selectedPath === null) return root.path;
  const node = findNode(root, selectedPath);
  if (!node) return root.path;
  return node.dir ? node.path : parentDir(node.path);
}

/**
 * The folder a dragged item would move into when dropped over a place that
 * names `folder`, or null: never the item itself, a folder inside it, or the
 * folder it already lies in.
 */
export function acceptedDropTarget(dragged: string, folder: string | null): string | null {
  if (folder === null || folder === dragged) return null;
  if (isInside(folder, dragged) || folder === parentDir(dragged)) return null;
  return folder;
}

/** The part of a name a rename selects first: up to the last '.', unless that is the first character. */
export function stemEnd(name: string, selectStem: boolean): number {
  const dot = name.lastIndexOf(".");
  return selectStem && dot > 0 ? dot : name.length;
}
