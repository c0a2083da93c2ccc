import { describe, expect, it } from "vitest";
import type { TreeNode } from "../common/wire";
import { joinTreePaths, type RelativeTreeNode } from "./treePaths";

describe("joinTreePaths", () => {
  // the tree as sent, the tree the page reads
  const cases: [string, RelativeTreeNode & { path: string }, TreeNode][] = [
    [
      "nested folders",
      {
        path: "/home/ana/notes",
        name: "notes",
        dir: true,
        children: [
          { name: "a b", dir: true, children: [{ name: "c.md", dir: false }] },
          { name: "empty", dir: true, children: [] },
          { name: "z.md", dir: false },
        ],
      },
      {
        path: "/home/ana/notes",
        name: "notes",
        dir: true,
        children: [
          {
            path: "/home/ana/notes/a b",
            name: "a b",
            dir: true,
            children: [{ path: "/home/ana/notes/a b/c.md", name: "c.md", dir: false }],
          },
          { path: "/home/ana/notes/empty", name: "empty", dir: true, children: [] },
          { path: "/home/ana/notes/z.md", name: "z.md", dir: false },
        ],
      },
    ],
    [
      "a root whose path ends with '/'",
      { path: "/n/", name: "n", dir: true, children: [{ name: "a.md", dir: false }] },
      {
        path: "/n/",
        name: "n",
        dir: true,
        children: [{ path: "/n/a.md", name: "a.md", dir: false }],
      },
    ],
    [
      "a note as root",
      { path: "/n/a.md", name: "a.md", dir: false },
      { path: "/n/a.md", name: "a.md", dir: false },
    ],
  ];
  it.each(cases)("%s", (_, sent, read) => {
    // Equal and with no key beyond the node's: files carry no children.
    expect(JSON.stringify(joinTreePaths(sent))).toBe(JSON.stringify(read));
  });
});
