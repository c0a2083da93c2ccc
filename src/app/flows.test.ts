// The document flows against an in-memory disk and dialogs.
import type { ConfirmChoice, OpenDocument } from "../common/types";
import { describe, expect, test } from "vitest";
import { createConfirmQueue } from "./confirm";
import { closeTabIn } from "./features/documents/steps";
import { initialWindowState } from "./features";
import * as flows from "./flows";
import type { Eol } from "../common/wire";
import { activeDocOf, dirtyPathsOf, saveStatusOf, type WindowState } from "./state";

interface DiskFile {
  text: string;
  writable?: boolean;
  /** Its read finished a save of it that had been cut short. */
  recovered?: true;
}

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A window on an in-memory disk. The disk stores what the native side would write. */
function harness(files: Record<string, DiskFile> = {}, options: { native?: boolean } = {}) {
  const disk = new Map(Object.entries(files));
  const h = {
    state: { ...initialWindowState } as WindowState,
    calls: [] as string[],
    toasts: [] as string[],
    recents: [] as string[],
    picks: [] as Array<string | null>,
    /** The folder each open chooser was asked to start in. */
    startedIn: [] as Array<string | null | undefined>,
    savePath: null as string | null,
    /** When set, the next write waits for it. */
    gate: null as ReturnType<typeof deferred> | null,
    failWrites: false,
    newNotes: 0,
    /** What the window was opening each time it waited for a paint. */
    painted: [] as Array<string | null>,
    /** Every document id the window has held. */
    ids: new Set<string>(),
    disk,
  };
  let untitled = 0;
  const confirm = createConfirmQueue(
    (request) => (h.state = { ...h.state, confirmRequest: request }),
  );
  const bridge: flows.DocumentBridge = {
    async readFile(path) {
      h.calls.push(`readFile ${path}`);
      const file = disk.get(path);
      if (!file) throw `No such file or directory (os error 2)`;
      const recovered = file.recovered;
      return {
        text: file.text,
        writable: file.writable ?? true,
        eol: (file.text.includes("\r\n") ? "\r\n" : "\n") as Eol,
        ...(recovered && { recovered }),
      };
    },
    async saveFile(path, text, eol) {
      h.calls.push(`saveFile ${path}`);
      const gate = h.gate;
      h.gate = null;
      if (gate) await gate.promise;
      if (h.failWrites) throw "Permission denied (os error 13)";
      const old = disk.get(path);
      disk.set(path, { ...old, text: eol === "\r\n" ? text.replace(/\n/g, "\r\n") : text });
    },
    async pickFile(folder) {
      h.startedIn.push(folder);
      return h.picks.shift() ?? null;
    },
    async pickFolder(folder) {
      h.startedIn.push(folder);
      return h.picks.shift() ?? null;
    },
    async pickSavePath(suggestion) {
      h.calls.push(`pickSavePath ${suggestion}`);
      return h.savePath;
    },
    async openNewWindow(query) {
      h.calls.push(`openNewWindow ${query}`);
    },
  };
  const ctx: flows.FlowContext = {
    bridge,
    isNative: () => options.native ?? false,
    state: () => h.state,
    update: (change) => {
      h.state = change(h.state);
      for (const d of h.state.docs) h.ids.add(d.id);
    },
    askConfirm: confirm.askConfirm,
    showToast: (text) => h.toasts.push(text),
    nextUntitledNumber: () => ++untitled,
    treeHandle: () => ({ newNote: () => h.newNotes++, newFolder: () => undefined }),
    addRecent: (path) => h.recents.push(path),
    openFolder: async (path) => void h.calls.push(`openFolder ${path}`),
    painted: async () => void h.painted.push(h.state.opening),
  };
  return {
    ...h,
    h,
    ctx,
    confirm,
    doc: (path: string) => h.state.docs.find((d) => d.path === path),
    active: () => activeDocOf(h.state.docs, h.state.activePath),
    status: () =>
      saveStatusOf(
        activeDocOf(h.state.docs, h.state.activePath),
        h.state.savingPaths,
        dirtyPathsOf(h.state.docs),
      ),
    tabs: () => h.state.docs.map((d) => d.path),
  };
}

/** Lets pending promise callbacks run. */
const tick = () => new Promise((r) => setTimeout(r, 0));

describe("opening and saving", () => {
  test("opening a note whose cut-short save the read finished says so", async () => {
    const w = harness({ "/n/a.md": { text: "whole\n", recovered: true } });
    await flows.openFile(w.ctx, "/n/a.md");
    expect(w.active()?.text).toBe("whole\n");
    expect(w.h.toasts).toEqual(["The interrupted save of a.md was completed."]);
  });

  test("a CR LF file opens clean and saves back with CR LF on every line", async () => {
    const w = harness({ "/n/a.md": { text: "# A\r\n\r\nline\r\n" } });
    await flows.openFile(w.ctx, "/n/a.md");
    expect(w.active()).toMatchObject({
      text: "# A\n\nline\n",
      saved: "# A\n\nline\n",
      eol: "\r\n",
    });
    expect(w.status()).toBe("saved");
    flows.changeText(w.ctx, "# A\n\nline\nmore\n");
    expect(w.status()).toBe("unsaved");
    await flows.saveActive(w.ctx);
    expect(w.disk.get("/n/a.md")?.text).toBe("# A\r\n\r\nline\r\nmore\r\n");
    expect(w.status()).toBe("saved");
  });

  test("saving a clean document makes no native call", async () => {
    const w = harness({ "/n/a.md": { text: "a\n" } });
    await flows.openFile(w.ctx, "/n/a.md");
    w.calls.length = 0;
    await flows.saveActive(w.ctx);
    expect(w.calls).toEqual([]);
    expect(w.status()).toBe("saved");
  });

  test("a file that cannot be read changes nothing", async () => {
    const w = harness({ "/n/a.md": { text: "a\n" } });
    await flows.openFile(w.ctx, "/n/a.md");
    const before = w.h.state;
    await expect(flows.openFile(w.ctx, "/n/gone.md")).rejects.toMatch("os error 2");
    await expect(flows.openTab(w.ctx, "/n/gone.md")).rejects.toMatch("os error 2");
    // Marked as opening meanwhile, and then as before.
    expect(w.h.state).toEqual(before);
    expect(w.recents).toEqual(["/n/a.md"]);
    expect(w.toasts).toEqual([
      "Could not open gone.md: No such file or directory (os error 2)",
      "Could not open gone.md: No such file or directory (os error 2)",
    ]);
  });

  test.each([
    ["openFile", flows.openFile],
    ["openTab", flows.openTab],
  ])("%s marks the window as opening the note until it is painted", async (_name, open) => {
    const w = harness({ "/n/a.md": { text: "a\n" } });
    const opening = open(w.ctx, "/n/a.md");
    expect(w.h.state.opening).toBe("/n/a.md");
    await opening;
    expect(w.h.painted).toEqual(["/n/a.md"]);
    expect(w.h.state.opening).toBeNull();
    await expect(open(w.ctx, "/n/gone.md")).rejects.toMatch("os error 2");
    expect(w.h.state.opening).toBeNull();
  });

  test("an untitled save proposes Untitled.md and renames the tab", async () => {
    const w = harness();
    flows.newUntitled(w.ctx);
    expect(w.h.state.mode).toBe("code");
    flows.changeText(w.ctx, "hello\n");
    w.h.savePath = "/n/hello.md";
    await flows.saveActive(w.ctx);
    expect(w.calls).toContain("pickSavePath Untitled.md");
    expect(w.disk.get("/n/hello.md")?.text).toBe("hello\n");
    expect(w.active()).toMatchObject({ path: "/n/hello.md", name: "hello.md", untitled: false });
    expect(w.status()).toBe("saved");
    expect(w.recents).toEqual(["/n/hello.md"]);
  });

  test("a cancelled save dialog changes nothing", async () => {
    const w = harness();
    flows.newUntitled(w.ctx);
    flows.changeText(w.ctx, "x");
    await flows.saveActive(w.ctx);
    await flows.saveActiveAs(w.ctx);
    expect(w.calls).toEqual(["pickSavePath Untitled.md", "pickSavePath Untitled.md"]);
    expect(w.active()).toMatchObject({ path: "untitled-1", text: "x", untitled: true });
  });

  test("a document keeps its id under a new path; every document has its own", async () => {
    const w = harness({ "/n/a.md": { text: "a" } });
    flows.newUntitled(w.ctx);
    const id = w.active()!.id;
    flows.changeText(w.ctx, "x");
    w.h.savePath = "/n/x.md";
    await flows.saveActive(w.ctx);
    w.h.savePath = "/n/y.md";
    await flows.saveActiveAs(w.ctx);
    expect(w.active()).toMatchObject({ id, path: "/n/y.md" });
    await flows.openTab(w.ctx, "/n/a.md");
    await flows.openFile(w.ctx, "/n/y.md");
    flows.newUntitled(w.ctx);
    // The untitled note (saved twice), a.md, y.md opened afresh, a new untitled note.
    expect(w.ids.size).toBe(4);
  });

  test("untitled documents count on: untitled-1, then untitled-2 after the first was saved", async () => {
    const w = harness();
    flows.newUntitled(w.ctx);
    expect(w.tabs()).toEqual(["untitled-1"]);
    w.h.savePath = "/n/first.md";
    flows.changeText(w.ctx, "x");
    await flows.saveActive(w.ctx);
    flows.newUntitled(w.ctx);
    expect(w.tabs()).toEqual(["untitled-2"]);
  });

  test.each([
    ["Save", flows.saveActive, "Could not save a.md: Permission denied (os error 13)"],
    ["Save As", flows.saveActiveAs, "Could not save b.md: Permission denied (os error 13)"],
  ])(
    "a failed %s is told and leaves the document dirty and its saving mark cleared",
    async (_action, save, toast) => {
      const w = harness({ "/n/a.md": { text: "a\n" } });
      await flows.openFile(w.ctx, "/n/a.md");
      flows.changeText(w.ctx, "b\n");
      w.h.failWrites = true;
      w.h.savePath = "/n/b.md";
      await expect(save(w.ctx)).rejects.toMatch("os error 13");
      expect(w.toasts).toEqual([toast]);
      expect(w.active()).toMatchObject({ path: "/n/a.md", text: "b\n", saved: "a\n" });
      expect(w.h.state.savingPaths.size).toBe(0);
      expect(w.status()).toBe("unsaved");
      expect(w.disk.get("/n/a.md")?.text).toBe("a\n");
    },
  );

  test("a key typed while the write is pending survives it", async () => {
    const w = harness({ "/n/a.md": { text: "a\n" } });
    await flows.openFile(w.ctx, "/n/a.md");
    flows.changeText(w.ctx, "ab\n");
    w.h.gate = deferred();
    const gate = w.h.gate;
    const saving = flows.saveActive(w.ctx);
    expect(w.status()).toBe("saving");
    flows.changeText(w.ctx, "abc\n");
    gate.resolve();
    await saving;
    expect(w.disk.get("/n/a.md")?.text).toBe("ab\n");
    expect(w.active()).toMatchObject({ saved: "ab\n", text: "abc\n" });
    expect(w.status()).toBe("unsaved");
  });

  test.each([
    { finishes: "the first write first", order: [0, 1] },
    { finishes: "the second write first", order: [1, 0] },
  ])(
    "overlapping saves of one path stay saving until the last ends: $finishes",
    async ({ order }) => {
      const w = harness({ "/n/a.md": { text: "a\n" } });
      await flows.openFile(w.ctx, "/n/a.md");
      const gates = [deferred(), deferred()];
      const saves = [];
      for (const [i, text] of ["ab\n", "abc\n"].entries()) {
        flows.changeText(w.ctx, text);
        w.h.gate = gates[i];
        saves.push(flows.saveActive(w.ctx));
        await tick();
      }
      gates[order[0]].resolve();
      await saves[order[0]];
      expect(w.status()).toBe("saving");
      gates[order[1]].resolve();
      await saves[order[1]];
      expect(w.status()).not.toBe("saving");
      expect(w.h.state.savingPaths.size).toBe(0);
    },
  );

  test("a read-only document is not saved, but Save As writes it and it stays read-only", async () => {
    const w = harness({ "/n/ro.md": { text: "r\n", writable: false } });
    await flows.openFile(w.ctx, "/n/ro.md");
    await flows.saveActive(w.ctx);
    expect(w.calls).toEqual(["readFile /n/ro.md"]);
    w.h.savePath = "/n/copy.md";
    await flows.saveActiveAs(w.ctx);
    // Proposed under its own name, in its own folder.
    expect(w.calls).toContain("pickSavePath /n/ro.md");
    expect(w.disk.get("/n/copy.md")?.text).toBe("r\n");
    expect(w.disk.get("/n/ro.md")?.text).toBe("r\n");
    expect(w.active()).toMatchObject({ path: "/n/copy.md", name: "copy.md", writable: false });
    expect(w.recents).toEqual(["/n/ro.md", "/n/copy.md"]);
  });
});

describe("the changed-on-disk question", () => {
  async function conflicted() {
    const w = harness({ "/n/a.md": { text: "disk\r\nv2\r\n" } });
    await flows.openFile(w.ctx, "/n/a.md");
    w.h.state = {
      ...w.h.state,
      docs: w.h.state.docs.map((d) => ({
        ...d,
        saved: "old\n",
        text: "mine\n",
        diskChanged: true,
      })),
    };
    return w;
  }

  test.each<{ choice: ConfirmChoice; disk: string; doc: Partial<OpenDocument>; status: string }>([
    {
      choice: "save",
      disk: "mine\r\n",
      doc: { text: "mine\n", saved: "mine\n", diskChanged: false },
      status: "saved",
    },
    {
      choice: "discard",
      disk: "disk\r\nv2\r\n",
      doc: { text: "disk\nv2\n", saved: "disk\nv2\n", diskChanged: false },
      status: "saved",
    },
    {
      choice: "cancel",
      disk: "disk\r\nv2\r\n",
      doc: { text: "mine\n", saved: "old\n", diskChanged: true },
      status: "conflict",
    },
  ])("$choice", async ({ choice, disk, doc, status }) => {
    const w = await conflicted();
    const saving = flows.saveActive(w.ctx);
    expect(w.h.state.confirmRequest).toEqual({
      message:
        "a.md changed on disk while you were editing it. Overwrite the file with your version, or reload it and lose your edits?",
      labels: { discard: "Reload from Disk", save: "Overwrite" },
    });
    w.confirm.resolveConfirm(choice);
    await saving;
    expect(w.h.state.confirmRequest).toBeNull();
    expect(w.disk.get("/n/a.md")?.text).toBe(disk);
    expect(w.active()).toMatchObject(doc);
    expect(w.status()).toBe(status);
  });

  test("a reload of a file that is gone is told and keeps the edits and the mark", async () => {
    const w = await conflicted();
    w.disk.delete("/n/a.md");
    const saving = flows.saveActive(w.ctx);
    w.confirm.resolveConfirm("discard");
    await expect(saving).rejects.toMatch("os error 2");
    expect(w.toasts).toEqual(["Could not reload a.md: No such file or directory (os error 2)"]);
    expect(w.active()).toMatchObject({ text: "mine\n", saved: "old\n", diskChanged: true });
  });
});

describe("one tab per file", () => {
  test("two quick opens of one path give one tab", async () => {
    const w = harness({ "/n/a.md": { text: "a" }, "/n/b.md": { text: "b" } });
    await flows.openFile(w.ctx, "/n/a.md");
    await Promise.all([flows.openTab(w.ctx, "/n/b.md"), flows.openTab(w.ctx, "/n/b.md")]);
    expect(w.tabs()).toEqual(["/n/a.md", "/n/b.md"]);
    expect(w.h.state.activePath).toBe("/n/b.md");
  });

  test("opening an open path only activates its tab", async () => {
    const w = harness({ "/n/a.md": { text: "a" }, "/n/b.md": { text: "b" } });
    await flows.openFile(w.ctx, "/n/a.md");
    await flows.openTab(w.ctx, "/n/b.md");
    flows.changeText(w.ctx, "edited");
    w.calls.length = 0;
    await flows.openTab(w.ctx, "/n/a.md");
    await flows.openTab(w.ctx, "/n/b.md");
    expect(w.calls).toEqual([]);
    expect(w.active()?.text).toBe("edited");
  });

  async function twoTabs(otherText: string) {
    const w = harness({ "/n/a.md": { text: "a" }, "/n/b.md": { text: "b" } });
    await flows.openFile(w.ctx, "/n/a.md");
    await flows.openTab(w.ctx, "/n/b.md");
    flows.changeText(w.ctx, otherText);
    w.h.state = { ...w.h.state, activePath: "/n/a.md" };
    w.h.savePath = "/n/b.md";
    return w;
  }

  test("Save As onto an open clean document takes over its tab", async () => {
    const w = await twoTabs("b");
    const id = w.active()!.id;
    await flows.saveActiveAs(w.ctx);
    expect(w.tabs()).toEqual(["/n/b.md"]);
    expect(w.active()).toMatchObject({ id, path: "/n/b.md", text: "a", saved: "a" });
    expect(w.disk.get("/n/b.md")?.text).toBe("a");
  });

  test("Save As onto an open clean document that gains edits during the write leaves them there", async () => {
    const w = await twoTabs("b");
    w.h.gate = deferred();
    const gate = w.h.gate;
    const saving = flows.saveActiveAs(w.ctx);
    await tick();
    expect(w.calls).toContain("saveFile /n/b.md");
    w.h.state = { ...w.h.state, activePath: "/n/b.md" };
    flows.changeText(w.ctx, "b typed meanwhile");
    w.h.state = { ...w.h.state, activePath: "/n/a.md" };
    gate.resolve();
    await saving;
    expect(w.tabs()).toEqual(["/n/a.md", "/n/b.md"]);
    expect(w.doc("/n/b.md")).toMatchObject({ text: "b typed meanwhile", diskChanged: true });
    expect(w.active()).toMatchObject({ path: "/n/a.md", text: "a" });
    expect(w.disk.get("/n/b.md")?.text).toBe("a");
    expect(w.h.state.savingPaths.size).toBe(0);
    expect(w.toasts).toEqual(["b.md is open with unsaved changes. Save or close it first."]);
  });

  test("Save As onto an open dirty document is refused with a message", async () => {
    const w = await twoTabs("b edited");
    await flows.saveActiveAs(w.ctx);
    expect(w.tabs()).toEqual(["/n/a.md", "/n/b.md"]);
    expect(w.disk.get("/n/b.md")?.text).toBe("b");
    expect(w.doc("/n/b.md")?.text).toBe("b edited");
    expect(w.toasts).toEqual(["b.md is open with unsaved changes. Save or close it first."]);
  });
});

describe("closing tabs", () => {
  const docs = ["a", "b", "c"].map((p) => ({ path: p }) as OpenDocument);
  test.each([
    { close: "b", active: "b", tabs: ["a", "c"], next: "c" },
    { close: "c", active: "c", tabs: ["a", "b"], next: "b" },
    { close: "a", active: "a", tabs: ["b", "c"], next: "b" },
    { close: "a", active: "c", tabs: ["b", "c"], next: "c" },
  ])("closing $close while $active is active → $next", ({ close, active, tabs, next }) => {
    const after = closeTabIn(docs, active, close);
    expect(after.docs.map((d) => d.path)).toEqual(tabs);
    expect(after.activePath).toBe(next);
  });

  test("closing the only tab of a single-file window returns to the welcome screen", async () => {
    const w = harness({ "/n/a.md": { text: "a" } });
    await flows.openFile(w.ctx, "/n/a.md");
    flows.closeTab(w.ctx, "/n/a.md");
    expect(w.h.state.docs).toEqual([]);
    expect(w.h.state.activePath).toBeNull();
  });
});

describe("questions", () => {
  test("a second question answers the first with cancel", async () => {
    const w = harness();
    const first = w.confirm.askConfirm("first?");
    const second = w.confirm.askConfirm("second?");
    expect(w.h.state.confirmRequest).toEqual({ message: "second?" });
    await expect(first).resolves.toBe("cancel");
    expect(w.confirm.pending()).toBe(true);
    w.confirm.resolveConfirm("save");
    await expect(second).resolves.toBe("save");
    expect(w.confirm.pending()).toBe(false);
    expect(w.h.state.confirmRequest).toBeNull();
  });
});

describe("entry actions", () => {
  test.each([
    {
      name: "inside the shell, a window showing a note",
      native: true,
      shown: true,
      opens: "new window",
    },
    { name: "inside the shell, an empty window", native: true, shown: false, opens: "here" },
    { name: "a plain browser showing a note", native: false, shown: true, opens: "here" },
  ])("open: $name opens $opens", async ({ native, shown, opens }) => {
    const w = harness({ "/n/a.md": { text: "a" }, "C:/My Notes/a.md": { text: "c" } }, { native });
    if (shown) await flows.openFile(w.ctx, "/n/a.md");
    const before = w.h.state;
    w.h.picks.push("C:/My Notes/a.md");
    await flows.handleOpen(w.ctx);
    if (opens === "new window") {
      expect(w.calls).toContain("openNewWindow ?open=C%3A%2FMy%20Notes%2Fa.md");
      expect(w.h.state).toBe(before);
    } else {
      expect(w.tabs()).toEqual(["C:/My Notes/a.md"]);
      expect(w.calls.some((c) => c.startsWith("openNewWindow"))).toBe(false);
    }
  });

  test("open with a cancelled dialog does nothing", async () => {
    const w = harness({}, { native: true });
    await flows.handleOpen(w.ctx);
    await flows.handleOpenFolder(w.ctx);
    expect(w.calls).toEqual([]);
  });

  test("open folder: a new window from a window showing a note, else this window", async () => {
    const w = harness({ "/n/a.md": { text: "a" } }, { native: true });
    w.h.picks.push("/n/my notes");
    await flows.handleOpenFolder(w.ctx);
    await flows.openFile(w.ctx, "/n/a.md");
    w.h.picks.push("/n/other");
    await flows.handleOpenFolder(w.ctx);
    expect(w.calls.filter((c) => !c.startsWith("readFile"))).toEqual([
      "openFolder /n/my notes",
      "openNewWindow ?folder=%2Fn%2Fother",
    ]);
  });

  test.each([
    {
      name: "a folder window starts a note in the tree",
      native: true,
      root: true,
      expected: "tree",
    },
    { name: "inside the shell opens a new window", native: true, root: false, expected: "window" },
    {
      name: "a plain browser makes an untitled note here",
      native: false,
      root: false,
      expected: "here",
    },
  ])("new: $name", async ({ native, root, expected }) => {
    const w = harness({}, { native });
    if (root)
      w.h.state = { ...w.h.state, root: { path: "/n", name: "n", dir: true, children: [] } };
    await flows.handleNew(w.ctx);
    expect(w.h.newNotes).toBe(expected === "tree" ? 1 : 0);
    expect(w.calls).toEqual(expected === "window" ? ["openNewWindow ?new=1"] : []);
    expect(w.tabs()).toEqual(expected === "here" ? ["untitled-1"] : []);
  });
});

test("a flow applies its answer to the list current when it arrives", async () => {
  const w = harness({ "/n/a.md": { text: "a" }, "/n/b.md": { text: "b" } });
  await flows.openFile(w.ctx, "/n/a.md");
  flows.changeText(w.ctx, "a1");
  const opening = flows.openTab(w.ctx, "/n/b.md");
  flows.changeText(w.ctx, "a2");
  await opening;
  await tick();
  expect(w.doc("/n/a.md")?.text).toBe("a2");
  expect(w.tabs()).toEqual(["/n/a.md", "/n/b.md"]);
});

describe("where the choosers start", () => {
  const note = (path: string, untitled = false): OpenDocument =>
    ({ path, name: path.split("/").pop()!, untitled }) as OpenDocument;
  test.each([
    {
      what: "the project folder",
      root: "/p",
      docs: [note("/q/a.md")],
      active: "/q/a.md",
      folder: "/p",
    },
    {
      what: "the shown note's folder",
      root: null,
      docs: [note("/q/a.md")],
      active: "/q/a.md",
      folder: "/q",
    },
    {
      what: "none for an untitled note",
      root: null,
      docs: [note("Untitled.md", true)],
      active: "Untitled.md",
      folder: null,
    },
    { what: "none in an empty window", root: null, docs: [], active: null, folder: null },
  ])("$what", ({ root, docs, active, folder }) => {
    const state = {
      root: root === null ? null : { path: root, name: "p", dir: true },
      docs,
      activePath: active,
      mode: "rendered",
    } as Parameters<typeof flows.chooserFolder>[0];
    expect(flows.chooserFolder(state)).toBe(folder);
  });

  test("Open and Open Folder start in the shown note's folder", async () => {
    const w = harness({ "/n/a.md": { text: "a\n" } });
    await flows.openFile(w.ctx, "/n/a.md");
    await flows.handleOpen(w.ctx);
    await flows.handleOpenFolder(w.ctx);
    expect(w.h.startedIn).toEqual(["/n", "/n"]);
  });
});
