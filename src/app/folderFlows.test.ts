// The folder flows against an in-memory disk: a map of notes and folders
// that answers as the native side does.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { RecentProject, TreeNode } from "../common/wire";
import { baseName, isInside, parentDir } from "../common/paths";
import { documentFromFile } from "./features/documents/steps";
import { initialWindowState } from "./features";
import * as flows from "./folderFlows";
import type { WindowState } from "./state";

/** An in-memory disk: folders are paths without text. */
function harness(entries: Record<string, string | null>) {
  const disk = new Map(Object.entries(entries));
  const h = {
    state: { ...initialWindowState } as WindowState,
    calls: [] as string[],
    toasts: [] as string[],
    stored: [] as RecentProject[],
    failCount: false,
    disk,
    /** What the window does while it paints the tree. */
    painted: async (): Promise<void> => undefined,
  };
  const tree = (path: string): TreeNode => {
    if (disk.get(path) !== null) return { path, name: baseName(path), dir: false };
    const children = [...disk.keys()]
      .filter((p) => parentDir(p) === path && p !== path)
      .map(tree)
      .sort((a, b) => Number(b.dir) - Number(a.dir) || a.name.localeCompare(b.name));
    return { path, name: baseName(path), dir: true, children };
  };
  const bridge: flows.FolderBridge = {
    async readFile(path) {
      h.calls.push(`readFile ${path}`);
      const text = disk.get(path);
      if (text === undefined || text === null) throw "No such file or directory (os error 2)";
      return { text, writable: true, eol: "\n" };
    },
    async readDirTree(path) {
      h.calls.push(`readDirTree ${path}`);
      if (!disk.has(path)) throw `Could not read folder: ${path}`;
      return tree(path);
    },
    async countMarkdown(path) {
      if (h.failCount) throw "count failed";
      return [...disk.keys()].filter((p) => isInside(p, path) && p.endsWith(".md")).length;
    },
    loadRecents: async () => h.stored.map((r) => ({ ...r })),
    async saveRecents(list) {
      h.stored = list;
    },
    async createFile(path) {
      h.calls.push(`createFile ${path}`);
      if (disk.has(path)) throw `${baseName(path)} already exists`;
      disk.set(path, "");
    },
    async createDir(path) {
      h.calls.push(`createDir ${path}`);
      disk.set(path, null);
    },
    async renamePath(from, to) {
      h.calls.push(`renamePath ${from} ${to}`);
      if (disk.has(to)) throw `${baseName(to)} already exists`;
      for (const [p, text] of [...disk]) {
        if (p !== from && !isInside(p, from)) continue;
        disk.delete(p);
        disk.set(to + p.slice(from.length), text);
      }
    },
    async revealInFinder(path) {
      h.calls.push(`reveal ${path}`);
    },
  };
  const ctx: flows.FolderContext = {
    bridge,
    state: () => h.state,
    update: (change) => (h.state = change(h.state)),
    showToast: (text) => h.toasts.push(text),
    loadDocument: async (path) => documentFromFile(path, await bridge.readFile(path)),
    async openFile(path) {
      const doc = documentFromFile(path, await bridge.readFile(path));
      h.state = { ...h.state, root: null, docs: [doc], activePath: path };
    },
    async openTab(path) {
      const doc = documentFromFile(path, await bridge.readFile(path));
      h.state = { ...h.state, docs: [...h.state.docs, doc], activePath: path };
    },
    painted: () => h.painted(),
    now: () => 1000,
    timers: { set: (run, ms) => setTimeout(run, ms), clear: (t) => clearTimeout(t as number) },
  };
  return {
    h,
    ctx,
    doc: (path: string) => h.state.docs.find((d) => d.path === path),
    edit: (path: string, text: string) =>
      (h.state = {
        ...h.state,
        docs: h.state.docs.map((d) => (d.path === path ? { ...d, text } : d)),
      }),
    visible: () => {
      const paths: string[] = [];
      const walk = (n: TreeNode) => (paths.push(n.path), n.children?.forEach(walk));
      if (h.state.root) walk(h.state.root);
      return paths;
    },
  };
}

const project = () =>
  harness({
    "/p": null,
    "/p/README.md": "# read me\n",
    "/p/sub": null,
    "/p/sub/old.md": "old\n",
    "/p/box": null,
    "/p/box/in.md": "in\n",
  });

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("opening a folder", () => {
  test("shows the tree, opens the subfolder's note first and heads the recents with its count", async () => {
    const w = project();
    w.h.stored = [{ path: "/p/sub/old.md", name: "old.md", isFile: true, openedAt: 1 }];
    await flows.openFolder(w.ctx, "/p");
    expect(w.h.state.root?.path).toBe("/p");
    expect(w.h.state.docs.map((d) => d.path)).toEqual(["/p/box/in.md"]);
    expect(w.h.state.activePath).toBe("/p/box/in.md");
    await settle();
    expect(w.h.stored[0]).toEqual({
      path: "/p",
      name: "p",
      isFile: false,
      fileCount: 3,
      openedAt: 1000,
    });
    expect(w.h.stored).toHaveLength(2);
    expect(w.h.state.recents).toEqual(w.h.stored);
  });

  test("the tree is painted before the first note loads; a folder replaced meanwhile loads nothing", async () => {
    const w = project();
    let seen: [string | undefined, number] | null = null;
    w.h.painted = async () => {
      seen ??= [w.h.state.root?.path, w.h.state.docs.length];
    };
    await flows.openFolder(w.ctx, "/p");
    expect(seen).toEqual(["/p", 0]);

    const other = project();
    other.h.painted = async () => {
      other.h.state = {
        ...other.h.state,
        root: { path: "/q", name: "q", dir: true, children: [] },
      };
    };
    await flows.openFolder(other.ctx, "/p");
    await settle();
    expect(other.h.state.root?.path).toBe("/q");
    expect(other.h.state.docs).toEqual([]);
    expect(other.h.calls.filter((c) => c.startsWith("readFile"))).toEqual([]);
  });

  test("a reload of the tree while it is painted still opens the first note and the recent entry", async () => {
    const w = project();
    w.h.painted = () => flows.refreshTree(w.ctx);
    await flows.openFolder(w.ctx, "/p");
    await settle();
    expect(w.h.state.activePath).toBe("/p/box/in.md");
    expect(w.h.stored.map((r) => r.path)).toEqual(["/p"]);
  });

  test("a folder without notes shows no tab", async () => {
    const w = harness({ "/e": null, "/e/pic.png": "x", "/e/inner": null });
    await flows.openFolder(w.ctx, "/e");
    expect(w.h.state.root?.path).toBe("/e");
    expect(w.h.state.docs).toEqual([]);
    expect(w.h.state.activePath).toBeNull();
  });

  test("a folder that cannot be read changes nothing and writes no recent entry", async () => {
    const w = project();
    const before = w.h.state;
    await expect(flows.openFolder(w.ctx, "/gone")).rejects.toBe("Could not read folder: /gone");
    await settle();
    expect(w.h.state).toBe(before);
    expect(w.h.stored).toEqual([]);
    expect(w.h.toasts).toEqual(["Could not open gone: Could not read folder: /gone"]);
  });

  test("a failing count writes the entry without one", async () => {
    const w = project();
    w.h.failCount = true;
    await flows.addRecent(w.ctx, "/p", "p", false);
    expect(w.h.stored).toEqual([{ path: "/p", name: "p", isFile: false, openedAt: 1000 }]);
    expect("fileCount" in w.h.stored[0]).toBe(false);
  });

  test("a recent file opens as a file, a recent folder as a project", async () => {
    const w = project();
    await flows.openRecent(w.ctx, {
      path: "/p/README.md",
      name: "README.md",
      isFile: true,
      openedAt: 0,
    });
    expect(w.h.state.root).toBeNull();
    expect(w.h.state.activePath).toBe("/p/README.md");
    await flows.openRecent(w.ctx, { path: "/p/sub", name: "sub", isFile: false, openedAt: 0 });
    expect(w.h.state.root?.path).toBe("/p/sub");
  });

  test("focus reloads the recents only while the window shows nothing", async () => {
    const w = project();
    w.h.stored = [{ path: "/x", name: "x", isFile: false, openedAt: 1 }];
    await flows.reloadRecents(w.ctx);
    expect(w.h.state.recents.map((r) => r.path)).toEqual(["/x"]);
    await w.ctx.openFile("/p/README.md");
    w.h.stored = [];
    await flows.reloadRecents(w.ctx);
    expect(w.h.state.recents.map((r) => r.path)).toEqual(["/x"]);
  });

  test.each([
    [["/p/README.md", "/p/sub"], "readFile /p/README.md"],
    [["/p/sub"], "readDirTree /p/sub"],
    [["README.md"], null],
    [["p"], null],
    [[], null],
  ])("dropping %j opens %s", async (paths, call) => {
    const w = project();
    await flows.openDropped(w.ctx, paths);
    expect(w.h.calls[0] ?? null).toBe(call);
  });
});

describe("a project folder that disappears", () => {
  test("empties the tree and says so once, keeps the notes and their edits, and shows the folder again when it returns", async () => {
    const w = project();
    await flows.openFolder(w.ctx, "/p");
    await settle();
    w.edit("/p/box/in.md", "in, edited\n");
    const kept = new Map(w.h.disk);
    for (const path of [...w.h.disk.keys()]) w.h.disk.delete(path);
    await flows.refreshTree(w.ctx);
    await flows.refreshTree(w.ctx);
    expect(w.visible()).toEqual(["/p"]);
    expect(w.h.state.rootGone).toBe(true);
    expect(w.h.toasts).toEqual([flows.folderGoneMessage("/p")]);
    expect(w.h.toasts[0]).toBe(
      "The folder p is gone (/p). Its open notes stay open: Save As keeps them elsewhere.",
    );
    expect(w.h.state.docs.map((d) => [d.path, d.text])).toEqual([["/p/box/in.md", "in, edited\n"]]);

    for (const [path, text] of kept) w.h.disk.set(path, text);
    await flows.refreshTree(w.ctx);
    expect(w.visible()).toContain("/p/box/in.md");
    expect(w.h.state.rootGone).toBe(false);
    expect(w.h.toasts).toHaveLength(1);
  });
});

describe("the tree's actions", () => {
  test.each([
    ["plan", "/p/sub/plan.md"],
    ["plan.txt", "/p/sub/plan.txt"],
    ["plan.", "/p/sub/plan..md"],
  ])(
    "a note named %j is created as %s, the tree reloaded and the note opened",
    async (name, path) => {
      const w = project();
      await flows.openFolder(w.ctx, "/p");
      await flows.treeActions(w.ctx).onCreateFile("/p/sub", name);
      expect(w.h.state.activePath).toBe(path);
      expect(w.h.disk.get(path)).toBe("");
      if (path.endsWith(".md")) expect(w.visible()).toContain(path);
      expect(w.h.toasts).toEqual([]);
    },
  );

  test.each([
    ["onCreateFile", "../x", "Name can't contain slashes"],
    ["onCreateDir", "a\\b", "Name can't contain slashes"],
    ["onRename", "..", "Name can't contain slashes"],
    ["onRename", ".", "Name can't be empty"],
  ] as const)("%s with %j is refused before any native call", async (action, name, text) => {
    const w = project();
    await flows.openFolder(w.ctx, "/p");
    w.h.calls.length = 0;
    const actions = flows.treeActions(w.ctx);
    if (action === "onRename") await actions.onRename("/p/README.md", name);
    else await actions[action]("/p/sub", name);
    expect(w.h.calls).toEqual([]);
    expect(w.h.toasts).toEqual([text]);
  });

  test("renaming a note keeps its extension; the same name does nothing; a taken name is a toast", async () => {
    const w = project();
    await flows.openFolder(w.ctx, "/p");
    const actions = flows.treeActions(w.ctx);
    await actions.onRename("/p/box/in.md", "Out");
    expect(w.h.state.activePath).toBe("/p/box/Out.md");
    expect(w.doc("/p/box/Out.md")?.name).toBe("Out.md");
    w.h.calls.length = 0;
    await actions.onRename("/p/box/Out.md", "Out.md");
    expect(w.h.calls).toEqual([]);
    await actions.onRename("/p/box/Out.md", "../README");
    await actions.onMove("/p/box/Out.md", "/p/box");
    expect(w.h.calls).toEqual([]);
    w.h.disk.set("/p/box/taken.md", "");
    await actions.onRename("/p/box/Out.md", "taken");
    expect(w.h.toasts).toEqual([
      "Name can't contain slashes",
      "Could not rename Out.md: taken.md already exists",
    ]);
    expect(w.h.state.activePath).toBe("/p/box/Out.md");
  });

  test("moving a folder keeps its open note open with its edits, and moves its recent entries", async () => {
    const w = project();
    await flows.openFolder(w.ctx, "/p");
    await settle();
    w.edit("/p/box/in.md", "in, edited\n");
    w.h.stored = [
      { path: "/p/box/in.md", name: "in.md", isFile: true, openedAt: 5 },
      { path: "/p/README.md", name: "README.md", isFile: true, openedAt: 4 },
    ];
    await flows.treeActions(w.ctx).onMove("/p/box", "/p/sub");
    expect(w.h.state.docs.map((d) => [d.path, d.name, d.text])).toEqual([
      ["/p/sub/box/in.md", "in.md", "in, edited\n"],
    ]);
    expect(w.h.state.activePath).toBe("/p/sub/box/in.md");
    expect(w.h.stored.map((r) => r.path)).toEqual(["/p/sub/box/in.md", "/p/README.md"]);
    expect(w.h.state.recents).toBe(w.h.stored);
    expect(w.visible()).toContain("/p/sub/box/in.md");
  });

  test("renaming a folder keeps the name as typed", async () => {
    const w = harness({ "/p": null, "/p/2024": null, "/p/2024/a.md": "a" });
    await flows.openFolder(w.ctx, "/p");
    await flows.treeActions(w.ctx).onRename("/p/2024", "2025.old");
    expect(w.h.state.activePath).toBe("/p/2025.old/a.md");
  });
});

describe("changes on disk", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const refreshes = (w: ReturnType<typeof harness>) =>
    w.h.calls.filter((c) => c.startsWith("readDirTree")).length;

  test("three reports 100 ms apart reload the tree once, 150 ms after the third", async () => {
    const w = project();
    await flows.openFolder(w.ctx, "/p");
    const changes = flows.createChangeHandler(w.ctx);
    const before = refreshes(w);
    for (let i = 0; i < 3; i++) {
      changes.handleFsChanged(["/p/new.md"]);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(refreshes(w)).toBe(before);
    w.h.disk.set("/p/new.md", "");
    await vi.advanceTimersByTimeAsync(50);
    expect(refreshes(w)).toBe(before + 1);
    expect(w.visible()).toContain("/p/new.md");
    await vi.advanceTimersByTimeAsync(1000);
    expect(refreshes(w)).toBe(before + 1);
  });

  test("a clean note takes the new text, an edited one is marked, a deleted one stays", async () => {
    const w = harness({ "/n": null, "/n/a.md": "a\n", "/n/b.md": "b\n", "/n/c.md": "c\n" });
    for (const p of ["/n/a.md", "/n/b.md", "/n/c.md"]) await w.ctx.openTab(p);
    w.edit("/n/b.md", "b, edited\n");
    w.h.disk.set("/n/a.md", "a, outside\r\n");
    w.h.disk.set("/n/b.md", "b, outside\n");
    w.h.disk.delete("/n/c.md");
    const changes = flows.createChangeHandler(w.ctx);
    changes.handleFsChanged(["/n/a.md", "/n/b.md", "/n/c.md"]);
    await vi.advanceTimersByTimeAsync(200);
    expect(w.doc("/n/a.md")).toMatchObject({ text: "a, outside\n", saved: "a, outside\n" });
    expect(w.doc("/n/a.md")?.diskChanged).toBeFalsy();
    expect(w.doc("/n/b.md")).toMatchObject({
      text: "b, edited\n",
      saved: "b\n",
      diskChanged: true,
    });
    expect(w.doc("/n/c.md")).toMatchObject({ text: "c\n", saved: "c\n" });
    // A single-file window has no tree to reload.
    expect(w.h.calls.filter((c) => c.startsWith("readDirTree"))).toEqual([]);

    // The file written back as the saved text clears the mark; the edits stay.
    w.h.disk.set("/n/b.md", "b\n");
    changes.handleFsChanged(["/n"]);
    await vi.advanceTimersByTimeAsync(200);
    expect(w.doc("/n/b.md")).toMatchObject({ text: "b, edited\n", diskChanged: false });
  });

  test("a report naming neither a note nor its folder reads nothing", async () => {
    const w = harness({ "/n": null, "/n/a.md": "a\n", "/m": null });
    await w.ctx.openTab("/n/a.md");
    w.h.calls.length = 0;
    flows.createChangeHandler(w.ctx).handleFsChanged(["/m", "/n/a.md.bak", "/"]);
    await vi.advanceTimersByTimeAsync(200);
    expect(w.h.calls).toEqual([]);
  });
});
