// The folder tree as the native side sends it to the page: only the root
// carries its path, every other node its name alone, which keeps a big
// tree's answer to about a third of its length. The page joins the names
// back into paths as it takes the answer.
import type { TreeNode } from "../common/wire";

/** A node of the tree as sent: the path is the root's only. */
export interface RelativeTreeNode {
  path?: string;
  name: string;
  dir: boolean;
  children?: RelativeTreeNode[];
}

/** The path of `name` inside the folder at `folder`: a '/' between them unless the folder's path ends with one. */
const joined = (folder: string, name: string) =>
  folder.endsWith("/") ? folder + name : `${folder}/${name}`;

function withPath(node: RelativeTreeNode, path: string): TreeNode {
  if (!node.dir) return { path, name: node.name, dir: false };
  const children = (node.children ?? []).map((child) => withPath(child, joined(path, child.name)));
  return { path, name: node.name, dir: true, children };
}

/** The tree with every node's path: the root's as sent, each other one its folder's path joined with its name. */
export function joinTreePaths(root: RelativeTreeNode & { path: string }): TreeNode {
  return withPath(root, root.path);
}
