import { describe, expect, test } from "vitest";
import type { RecentProject, TreeNode } from "../../../common/wire";
import {
  firstMarkdownFile,
  isAbsolutePath,
  isDirInTree,
  nameProblem,
  remappedRecents,
  renamedName,
  withMarkdownExtension,
  withRecent,
} from "./steps";

const file = (path: string): TreeNode => ({ path, name: path.split("/").pop()!, dir: false });
const dir = (path: string, children: TreeNode[]): TreeNode => ({
  path,
  name: path.split("/").pop()!,
  dir: true,
  children,
});

//   /p
//   ├── sub/ (old.md, deeper/ (x.MARKDOWN))
//   ├── empty/
//   ├── notes.txt
//   └── README.md
const tree = dir("/p", [
  dir("/p/sub", [file("/p/sub/old.md"), dir("/p/sub/deeper", [file("/p/sub/deeper/x.MARKDOWN")])]),
  dir("/p/empty", []),
  file("/p/notes.txt"),
  file("/p/README.md"),
]);

test.each([
  ["plan", "plan.md"],
  ["plan.txt", "plan.txt"],
  ["plan.", "plan..md"],
  ["notes.md", "notes.md"],
  ["archive.tar", "archive.tar"],
  [".hidden", ".hidden"],
  ["a.b.", "a.b..md"],
])("withMarkdownExtension(%j) is %j", (name, expected) => {
  expect(withMarkdownExtension(name)).toBe(expected);
});

test.each([
  ["/p/a.md", "b", false, "b.md"],
  ["/p/a.md", "b.txt", false, "b.txt"],
  ["/p/note.md", "Note", false, "Note.md"],
  ["/p/note", "other", false, "other"],
  ["/p/2024", "2025.old", true, "2025.old"],
  ["/p/box.d", "crate", true, "crate"],
])("renaming %s to %j gives %j (folder: %s)", (path, typed, isFolder, expected) => {
  expect(renamedName(path, typed, isFolder as boolean)).toBe(expected);
});

test.each([
  ["../x", "Name can't contain slashes"],
  ["a/b", "Name can't contain slashes"],
  ["a\\b", "Name can't contain slashes"],
  ["..", "Name can't contain slashes"],
  [".", "Name can't be empty"],
  ["", "Name can't be empty"],
  ["...", null],
  ["..notes", null],
  ["plan", null],
])("the typed name %j is refused with %j", (name, problem) => {
  expect(nameProblem(name)).toBe(problem);
});

test.each([
  ["/p", true],
  ["/p/sub", true],
  ["/p/sub/deeper", true],
  ["/p/empty", true],
  ["/p/sub/old.md", false],
  ["/p/README.md", false],
  ["/p/missing", false],
  ["/p/sub/missing", false],
  ["/elsewhere", false],
])("isDirInTree(%s) is %s", (path, expected) => {
  expect(isDirInTree(tree, path)).toBe(expected);
});

describe("firstMarkdownFile", () => {
  test.each([
    ["folders come before files", tree, "/p/sub/old.md"],
    ["any letter case", dir("/q", [file("/q/a.txt"), file("/q/B.Mdown")]), "/q/B.Mdown"],
    ["none in a folder without notes", dir("/q", [dir("/q/e", []), file("/q/a.txt")]), null],
    ["a note given as the root", file("/q/a.md"), "/q/a.md"],
    ["another file given as the root", file("/q/a.txt"), null],
  ])("%s", (_, root, expected) => {
    expect(firstMarkdownFile(root)?.path ?? null).toBe(expected);
  });
});

describe("the recent-projects list", () => {
  const entry = (n: number): RecentProject => ({
    path: `/r/${n}`,
    name: `${n}`,
    isFile: false,
    openedAt: n,
  });
  const twelve = Array.from({ length: 12 }, (_, i) => entry(12 - i));

  test("a thirteenth entry comes first and the oldest is dropped", () => {
    const next = withRecent(twelve, entry(13));
    expect(next.map((r) => r.name)).toEqual(["13", ...twelve.slice(0, 11).map((r) => r.name)]);
  });

  test("re-opening an entry moves it to the front without a duplicate", () => {
    const again = { ...twelve[2], openedAt: 99 };
    const next = withRecent(twelve, again);
    expect(next).toHaveLength(12);
    expect(next[0]).toBe(again);
    expect(next.filter((r) => r.path === again.path)).toHaveLength(1);
  });

  test("a longer stored list is cut to twelve", () => {
    const long = Array.from({ length: 30 }, (_, i) => entry(i));
    expect(withRecent(long, entry(100))).toHaveLength(12);
  });

  test("a rename moves the entries of the item and of what lies inside it", () => {
    const list: RecentProject[] = [
      { path: "/n/a.md", name: "a.md", isFile: true, openedAt: 1 },
      { path: "/n/box", name: "Box", isFile: false, fileCount: 2, openedAt: 2 },
      { path: "/n/box/in.md", name: "in.md", isFile: true, openedAt: 3 },
      { path: "/n/boxes", name: "boxes", isFile: false, openedAt: 4 },
    ];
    expect(remappedRecents(list, "/n/box", "/m/crate")).toEqual([
      list[0],
      { path: "/m/crate", name: "crate", isFile: false, fileCount: 2, openedAt: 2 },
      { path: "/m/crate/in.md", name: "in.md", isFile: true, openedAt: 3 },
      list[3],
    ]);
    expect(remappedRecents(list, "/n/other", "/n/else")).toBeNull();
  });
});

test.each([
  ["/home/u/notes", true],
  ["C:/notes", true],
  ["notes.md", false],
  ["", false],
  ["./notes", false],
])("a dropped %j is opened: %s", (path, expected) => {
  expect(isAbsolutePath(path)).toBe(expected);
});
