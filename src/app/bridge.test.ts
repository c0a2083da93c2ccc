import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "../shell/fakeShell";
import * as bridge from "./bridge";
import { defaultSettings, type RecentProject } from "./records";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("in a plain browser", () => {
  beforeEach(() => {
    localStorage.clear();
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it("reads a note the demonstration lacks as a new file", async () => {
    expect(await bridge.readFile("~/Documents/journal/missing.md")).toEqual({
      text: "# missing.md\n\n(new file)\n",
      writable: true,
      eol: "\n",
    });
  });

  it("keeps a CR LF save and reads it back with its line ending", async () => {
    const path = "~/Documents/journal/crlf.md";
    await bridge.saveFile(path, "# A\n\nb\n", "\r\n");
    expect(await bridge.readFile(path)).toEqual({
      text: "# A\r\n\r\nb\r\n",
      writable: true,
      eol: "\r\n",
    });
    bridge.demoFiles.delete(path);
  });

  it.each([
    ["~/Documents/journal", 5],
    ["~/Documents/journal/2026", 3],
    ["~/Documents", 5],
    ["~/Documents/jour", 0],
  ])("counts %s as %i notes", async (path, count) => {
    expect(await bridge.countMarkdown(path)).toBe(count);
  });

  it("answers the demonstration tree for any folder, named after its paths", async () => {
    const tree = await bridge.readDirTree("/anywhere");
    const files: string[] = [];
    const walk = (node: typeof tree) => {
      expect(node.name).toBe(node.path.slice(node.path.lastIndexOf("/") + 1));
      if (node.dir) node.children?.forEach(walk);
      else {
        expect(node).not.toHaveProperty("children");
        files.push(node.path);
      }
    };
    walk(tree);
    expect(tree.path).toBe("~/Documents/journal");
    expect(files).toEqual([...bridge.demoFiles.keys()]);
  });

  it.each([
    ["nothing stored", null],
    ["garbage", "{not json"],
    ["null", "null"],
    ["an object", '{"path": "/x"}'],
  ])("shows the demonstration recents when %s is stored", async (_, stored) => {
    if (stored !== null) localStorage.setItem(bridge.recentsStorageKey, stored);
    const recents = await bridge.loadRecents();
    expect(recents.map((r) => [r.name, r.isFile, r.fileCount])).toEqual([
      ["Journal", false, 41],
      [expect.any(String), false, 6],
      [expect.any(String), false, 3],
      ["ideas.md", true, undefined],
    ]);
  });

  it("stamps the demonstration recents relative to now, newest first", () => {
    const day = 86_400_000;
    const now = 1_800_000_000_000;
    expect(bridge.demoRecents(now).map((r) => (now - r.openedAt) / day)).toEqual([0, 1, 14, 23]);
  });

  it("saves and loads recents through local storage", async () => {
    const list: RecentProject[] = [{ path: "/n", name: "n", isFile: false, openedAt: 5 }];
    await bridge.saveRecents(list);
    expect(JSON.parse(localStorage.getItem(bridge.recentsStorageKey)!)).toEqual(list);
    expect(await bridge.loadRecents()).toEqual(list);
  });

  it.each([
    ["nothing stored", null, defaultSettings],
    [
      "a record without textWidth",
      '{"theme":"dark","zoom":1.5}',
      { ...defaultSettings, theme: "dark", zoom: 1.5 },
    ],
    ["garbage", "[1,", defaultSettings],
    ["a list", '["dark"]', defaultSettings],
    ["null", "null", defaultSettings],
  ])("loads settings from %s", async (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(bridge.settingsStorageKey, stored);
    expect(await bridge.loadSettings()).toEqual(expected);
  });

  it("falls back and forgets quietly when local storage throws", async () => {
    const refuse = () => {
      throw new DOMException("denied", "SecurityError");
    };
    localStorage.setItem(bridge.recentsStorageKey, '[{"path":"/n"}]');
    vi.stubGlobal("localStorage", { getItem: refuse, setItem: refuse });
    await expect(bridge.saveRecents([])).resolves.toBeUndefined();
    await expect(bridge.saveSettings({ ...defaultSettings, zoom: 2 })).resolves.toBeUndefined();
    expect((await bridge.loadRecents()).length).toBe(4);
    expect(await bridge.loadSettings()).toEqual(defaultSettings);
  });

  it("answers the dialogs with demonstration paths and the prompt", async () => {
    const prompt = vi.fn((_text?: string, _value?: string): string | null => "notes.md");
    vi.stubGlobal("prompt", prompt);
    expect(await bridge.pickFile()).toBe("~/Documents/journal/ideas.md");
    expect(await bridge.pickFolder()).toBe("~/Documents/journal");
    expect(await bridge.pickSavePath("Untitled.md")).toBe("notes.md");
    expect(prompt).toHaveBeenCalledWith("Save as (file name):", "Untitled.md");
    prompt.mockReturnValueOnce("").mockReturnValueOnce(null);
    expect([await bridge.pickSavePath("a.md"), await bridge.pickSavePath("a.md")]).toEqual([
      null,
      null,
    ]);
  });

  it("answers the window and update calls without a native side", async () => {
    const handler = vi.fn();
    const unsubscribes = await Promise.all([
      bridge.listenMenu(handler),
      bridge.listenFsChanged(handler),
      bridge.listenOpenPaths(handler),
      bridge.listenSettingsChanged(handler),
      bridge.interceptClose(async () => true),
    ]);
    expect(unsubscribes.every((u) => u === bridge.noop)).toBe(true);
    expect(await bridge.windowReady()).toEqual([]);
    expect(await bridge.claimUpdateCheck()).toBe(false);
    expect(await bridge.defaultAppStatus()).toEqual({ method: "none", isDefault: null });
    await expect(bridge.closeWindow()).resolves.toBeUndefined();
    await expect(bridge.exportPdf("/n/a.md")).rejects.toBeTypeOf("string");
  });
});

describe("inside the shell", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell();
    window.__TAVRO_SHELL__ = shell;
  });
  afterEach(() => {
    delete window.__TAVRO_SHELL__;
    vi.restoreAllMocks();
  });

  const recents: RecentProject[] = [
    { path: "/home/ana/j", name: "j", isFile: false, fileCount: 2, openedAt: 9 },
  ];
  const content = { text: "a\r\n", writable: false, eol: "\r\n" };
  const filter = { name: "Markdown", extensions: ["md", "markdown", "mdown", "txt"] };

  // wrapper call, command, arguments, native answer, what the wrapper resolves with
  const table: [string, () => Promise<unknown>, string, object, unknown, unknown][] = [
    [
      "readFile",
      () => bridge.readFile("/n/a.md"),
      "read_file",
      { path: "/n/a.md" },
      content,
      content,
    ],
    [
      "saveFile",
      () => bridge.saveFile("/n/a.md", "x\n", "\r\n"),
      "save_file",
      { path: "/n/a.md", text: "x\n", eol: "\r\n" },
      null,
      undefined,
    ],
    [
      "readDirTree",
      () => bridge.readDirTree("/n"),
      "read_dir_tree",
      { path: "/n" },
      { path: "/n", name: "n", dir: true, children: [] },
      { path: "/n", name: "n", dir: true, children: [] },
    ],
    ["countMarkdown", () => bridge.countMarkdown("/n"), "count_markdown", { path: "/n" }, 7, 7],
    [
      "createFile",
      () => bridge.createFile("/n/b.md"),
      "create_file",
      { path: "/n/b.md" },
      null,
      undefined,
    ],
    ["createDir", () => bridge.createDir("/n/d"), "create_dir", { path: "/n/d" }, null, undefined],
    [
      "renamePath",
      () => bridge.renamePath("/n/a.md", "/n/b.md"),
      "rename_path",
      { from: "/n/a.md", to: "/n/b.md" },
      null,
      undefined,
    ],
    [
      "revealInFinder",
      () => bridge.revealInFinder("/n/a.md"),
      "reveal_in_finder",
      { path: "/n/a.md" },
      null,
      undefined,
    ],
    ["loadRecents", () => bridge.loadRecents(), "load_recents", {}, recents, recents],
    [
      "saveRecents",
      () => bridge.saveRecents(recents),
      "save_recents",
      { recents },
      null,
      undefined,
    ],
    [
      "loadSettings",
      () => bridge.loadSettings(),
      "load_settings",
      {},
      { theme: "dark", extra: 1 },
      { ...defaultSettings, theme: "dark", extra: 1 },
    ],
    [
      "saveSettings",
      () => bridge.saveSettings(defaultSettings),
      "save_settings",
      { settings: defaultSettings },
      null,
      undefined,
    ],
    [
      "openNewWindow",
      () => bridge.openNewWindow("?open=%2Fn"),
      "open_new_window",
      { query: "?open=%2Fn" },
      null,
      undefined,
    ],
    ["windowReady", () => bridge.windowReady(), "window_ready", {}, ["/n/a.md"], ["/n/a.md"]],
    [
      "reportWindowDocs",
      () => bridge.reportWindowDocs(null, ["/a.md"]),
      "report_window_docs",
      { root: null, docs: ["/a.md"] },
      null,
      undefined,
    ],
    [
      "setWatch",
      () => bridge.setWatch("/n", []),
      "set_watch",
      { root: "/n", files: [] },
      null,
      undefined,
    ],
    ["cancelQuit", () => bridge.cancelQuit(), "cancel_quit", {}, null, undefined],
    ["claimUpdateCheck", () => bridge.claimUpdateCheck(), "claim_update_check", {}, true, true],
    [
      "defaultAppStatus",
      () => bridge.defaultAppStatus(),
      "default_app_status",
      {},
      { method: "settings", isDefault: null },
      { method: "settings", isDefault: null },
    ],
    ["makeDefaultApp", () => bridge.makeDefaultApp(), "make_default_app", {}, null, undefined],
    [
      "exportPdf",
      () => bridge.exportPdf("/n/a.md"),
      "export_pdf",
      { path: "/n/a.md" },
      null,
      undefined,
    ],
    ["closeWindow", () => bridge.closeWindow(), "shell:window_close", {}, null, undefined],
    [
      "setWindowTitle",
      () => bridge.setWindowTitle("a.md — Tavro"),
      "shell:window_set_title",
      { title: "a.md — Tavro" },
      null,
      undefined,
    ],
    [
      "pickFile",
      () => bridge.pickFile(),
      "shell:dialog_open",
      { directory: false, filters: [filter] },
      "/home/ana/a.md",
      "/home/ana/a.md",
    ],
    [
      "pickFile cancelled",
      () => bridge.pickFile(),
      "shell:dialog_open",
      { directory: false, filters: [filter] },
      null,
      null,
    ],
    [
      "pickFolder",
      () => bridge.pickFolder(),
      "shell:dialog_open",
      { directory: true, filters: [] },
      "/home/ana/j",
      "/home/ana/j",
    ],
    [
      "pickSavePath",
      () => bridge.pickSavePath("/n/Untitled.md"),
      "shell:dialog_save",
      { defaultPath: "/n/Untitled.md", filters: [filter] },
      "/n/a\\b.md",
      "/n/a\\b.md",
    ],
    [
      "pickSavePath cancelled",
      () => bridge.pickSavePath("Untitled.md"),
      "shell:dialog_save",
      { defaultPath: "Untitled.md", filters: [filter] },
      null,
      null,
    ],
  ];

  it.each(table)(
    "%s calls its command and maps the answer",
    async (_, call, cmd, args, answer, result) => {
      shell.answers.set(cmd, () => answer);
      expect(await call()).toEqual(result);
      expect(shell.calls).toEqual([{ cmd, args }]);
    },
  );

  it("passes a native rejection through as its text, except for the recents", async () => {
    const fail = (text: string) => () => {
      throw text;
    };
    shell.answers.set("read_file", fail("No such file or directory (os error 2)"));
    shell.answers.set("load_settings", fail("settings unreadable"));
    shell.answers.set("load_recents", fail("recents unreadable"));
    await expect(bridge.readFile("/gone.md")).rejects.toBe(
      "No such file or directory (os error 2)",
    );
    await expect(bridge.loadSettings()).rejects.toBe("settings unreadable");
    await expect(bridge.loadRecents()).resolves.toEqual([]);
  });

  it.each([
    ["listenMenu", bridge.listenMenu, "menu", "save", "save"],
    ["listenFsChanged", bridge.listenFsChanged, "fs-changed", ["/n/a.md"], ["/n/a.md"]],
    ["listenOpenPaths", bridge.listenOpenPaths, "open-paths", ["/n/b.md"], ["/n/b.md"]],
    [
      "listenSettingsChanged",
      bridge.listenSettingsChanged,
      "settings-changed",
      { zoom: 2 },
      { ...defaultSettings, zoom: 2 },
    ],
  ] as [string, (h: (p: unknown) => void) => Promise<() => void>, string, unknown, unknown][])(
    "%s hands the handler each payload until unsubscribed",
    async (_, subscribe, event, payload, expected) => {
      const handler = vi.fn();
      const unsubscribe = await subscribe(handler);
      expect(shell.listeners(event)).toBe(1);
      shell.emit(event, payload);
      expect(handler).toHaveBeenCalledWith(expected);
      unsubscribe();
      unsubscribe();
      shell.emit(event, payload);
      expect(handler).toHaveBeenCalledTimes(1);
      expect(shell.listeners(event)).toBe(0);
      expect(shell.commands().filter((c) => c === "shell:unlisten")).toHaveLength(1);
    },
  );

  it("rejects a subscription the native side refuses", async () => {
    shell.answers.set("shell:listen", () => {
      throw "shell:listen not allowed on window `other`";
    });
    await expect(bridge.listenMenu(() => undefined)).rejects.toBe(
      "shell:listen not allowed on window `other`",
    );
  });
});

describe("interceptClose", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = new FakeShell();
    window.__TAVRO_SHELL__ = shell;
  });
  afterEach(() => {
    delete window.__TAVRO_SHELL__;
    vi.restoreAllMocks();
  });
  const destroys = () => shell.commands().filter((c) => c === "shell:window_destroy").length;

  it("keeps the window when the handler answers false, and asks again next time", async () => {
    const handler = vi.fn(async () => false);
    await bridge.interceptClose(handler);
    expect(shell.pressClose()).toBe("asked");
    await flush();
    expect(shell.pressClose()).toBe("asked");
    await flush();
    expect([handler.mock.calls.length, destroys()]).toEqual([2, 0]);
  });

  it("destroys the window once when the handler answers true", async () => {
    let allow!: (value: boolean) => void;
    const handler = vi.fn(() => new Promise<boolean>((resolve) => (allow = resolve)));
    await bridge.interceptClose(handler);
    shell.pressClose();
    await flush();
    allow(true);
    await flush();
    shell.pressClose();
    await flush();
    expect([handler.mock.calls.length, destroys()]).toEqual([1, 1]);
  });

  it("keeps the window when the handler fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const handler = vi.fn(async (): Promise<boolean> => {
      throw new Error("broken flow");
    });
    await bridge.interceptClose(handler);
    shell.pressClose();
    await flush();
    shell.pressClose();
    await flush();
    expect([handler.mock.calls.length, destroys()]).toEqual([2, 0]);
  });

  it("stays on after subscribe, unsubscribe, subscribe", async () => {
    const first = vi.fn(async () => false);
    const second = vi.fn(async () => false);
    (await bridge.interceptClose(first))();
    await bridge.interceptClose(second);
    expect(shell.pressClose()).toBe("asked");
    await flush();
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([0, 1]);
  });

  it("lets the window close once unsubscribed", async () => {
    const unsubscribe = await bridge.interceptClose(async () => false);
    unsubscribe();
    expect(shell.pressClose()).toBe("closed");
  });
});
