import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, type RecentProject } from "../common/wire";
import { nativeBackend as backend, startShell } from "./native";
import { fakeShellPerTest } from "../test/shell";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

// Each test runs inside a fresh stand-in of the shell.
const shell = fakeShellPerTest();
afterEach(() => {
  vi.restoreAllMocks();
});

describe("inside the shell", () => {
  const recents: RecentProject[] = [
    { path: "/home/ana/j", name: "j", isFile: false, fileCount: 2, openedAt: 9 },
  ];
  const content = { text: "a\r\n", writable: false, eol: "\r\n" };
  const filter = { name: "Markdown", extensions: ["md", "markdown", "mdown", "txt"] };

  // wrapper call, command, arguments, native answer, what the wrapper resolves with
  const table: [string, () => Promise<unknown>, string, object, unknown, unknown][] = [
    [
      "readFile",
      () => backend.readFile("/n/a.md"),
      "read_file",
      { path: "/n/a.md" },
      content,
      content,
    ],
    [
      "saveFile",
      () => backend.saveFile("/n/a.md", "x\n", "\r\n"),
      "save_file",
      { path: "/n/a.md", text: "x\n", eol: "\r\n" },
      null,
      undefined,
    ],
    [
      "readDirTree",
      () => backend.readDirTree("/n"),
      "read_dir_tree",
      { path: "/n", relative: true },
      {
        path: "/n",
        name: "n",
        dir: true,
        children: [{ name: "d", dir: true, children: [{ name: "a.md", dir: false }] }],
      },
      {
        path: "/n",
        name: "n",
        dir: true,
        children: [
          {
            path: "/n/d",
            name: "d",
            dir: true,
            children: [{ path: "/n/d/a.md", name: "a.md", dir: false }],
          },
        ],
      },
    ],
    ["countMarkdown", () => backend.countMarkdown("/n"), "count_markdown", { path: "/n" }, 7, 7],
    [
      "createFile",
      () => backend.createFile("/n/b.md"),
      "create_file",
      { path: "/n/b.md" },
      null,
      undefined,
    ],
    ["createDir", () => backend.createDir("/n/d"), "create_dir", { path: "/n/d" }, null, undefined],
    [
      "renamePath",
      () => backend.renamePath("/n/a.md", "/n/b.md"),
      "rename_path",
      { from: "/n/a.md", to: "/n/b.md" },
      null,
      undefined,
    ],
    [
      "revealInFinder",
      () => backend.revealInFinder("/n/a.md"),
      "reveal_in_finder",
      { path: "/n/a.md" },
      null,
      undefined,
    ],
    ["loadRecents", () => backend.loadRecents(), "load_recents", {}, recents, recents],
    [
      "saveRecents",
      () => backend.saveRecents(recents),
      "save_recents",
      { recents },
      null,
      undefined,
    ],
    [
      "loadSettings",
      () => backend.loadSettings(),
      "load_settings",
      {},
      { theme: "dark", extra: 1 },
      { ...defaultSettings, theme: "dark", extra: 1 },
    ],
    [
      "saveSettings",
      () => backend.saveSettings(defaultSettings),
      "save_settings",
      { settings: defaultSettings },
      null,
      undefined,
    ],
    [
      "openNewWindow",
      () => backend.openNewWindow("?open=%2Fn"),
      "open_new_window",
      { query: "?open=%2Fn" },
      null,
      undefined,
    ],
    ["windowReady", () => backend.windowReady(), "window_ready", {}, ["/n/a.md"], ["/n/a.md"]],
    [
      "reportWindowDocs",
      () => backend.reportWindowDocs(null, ["/a.md"]),
      "report_window_docs",
      { root: null, docs: ["/a.md"] },
      null,
      undefined,
    ],
    [
      "setWatch",
      () => backend.setWatch("/n", []),
      "set_watch",
      { root: "/n", files: [] },
      null,
      undefined,
    ],
    ["cancelQuit", () => backend.cancelQuit(), "cancel_quit", {}, null, undefined],
    ["claimUpdateCheck", () => backend.claimUpdateCheck(), "claim_update_check", {}, true, true],
    [
      "defaultAppStatus",
      () => backend.defaultAppStatus(),
      "default_app_status",
      {},
      { method: "settings", isDefault: null },
      { method: "settings", isDefault: null },
    ],
    ["makeDefaultApp", () => backend.makeDefaultApp(), "make_default_app", {}, null, undefined],
    ["closeWindow", () => backend.closeWindow(), "shell:window_close", {}, null, undefined],
    [
      "printPage",
      () => backend.printPage("plan"),
      "shell:window_print",
      { name: "plan" },
      null,
      undefined,
    ],
    [
      "setWindowTitle",
      () => backend.setWindowTitle("a.md — Tavro"),
      "shell:window_set_title",
      { title: "a.md — Tavro" },
      null,
      undefined,
    ],
    [
      "pickFile",
      () => backend.pickFile("/home/ana/notes"),
      "shell:dialog_open",
      { directory: false, defaultPath: "/home/ana/notes", filters: [filter] },
      "/home/ana/a.md",
      "/home/ana/a.md",
    ],
    [
      "pickFile cancelled",
      () => backend.pickFile(),
      "shell:dialog_open",
      { directory: false, defaultPath: null, filters: [filter] },
      null,
      null,
    ],
    [
      "pickFolder",
      () => backend.pickFolder(null),
      "shell:dialog_open",
      { directory: true, defaultPath: null, filters: [] },
      "/home/ana/j",
      "/home/ana/j",
    ],
    [
      "pickSavePath",
      () => backend.pickSavePath("/n/Untitled.md"),
      "shell:dialog_save",
      { defaultPath: "/n/Untitled.md", filters: [filter] },
      "/n/a\\b.md",
      "/n/a\\b.md",
    ],
    [
      "pickSavePath cancelled",
      () => backend.pickSavePath("Untitled.md"),
      "shell:dialog_save",
      { defaultPath: "Untitled.md", filters: [filter] },
      null,
      null,
    ],
  ];

  it.each(table)(
    "%s calls its command and maps the answer",
    async (_, call, cmd, args, answer, result) => {
      shell().answers.set(cmd, () => answer);
      expect(await call()).toEqual(result);
      expect(shell().calls).toEqual([{ cmd, args }]);
    },
  );

  it("passes a native rejection through as its text, except for the recents", async () => {
    const fail = (text: string) => () => {
      throw text;
    };
    shell().answers.set("read_file", fail("No such file or directory (os error 2)"));
    shell().answers.set("load_settings", fail("settings unreadable"));
    shell().answers.set("load_recents", fail("recents unreadable"));
    await expect(backend.readFile("/gone.md")).rejects.toBe(
      "No such file or directory (os error 2)",
    );
    await expect(backend.loadSettings()).rejects.toBe("settings unreadable");
    await expect(backend.loadRecents()).resolves.toEqual([]);
  });

  it("asks for the settings as the page starts; the first load takes that answer, later ones ask again", async () => {
    let saved: object = { theme: "dark" };
    shell().answers.set("load_settings", () => saved);
    const asked = () =>
      shell()
        .commands()
        .filter((c) => c === "load_settings").length;
    startShell();
    expect(asked()).toBe(1);
    saved = { theme: "light" };
    await expect(backend.loadSettings()).resolves.toEqual({ ...defaultSettings, theme: "dark" });
    expect(asked()).toBe(1);
    await expect(backend.loadSettings()).resolves.toEqual({ ...defaultSettings, theme: "light" });
    expect(asked()).toBe(2);
  });

  it("hands an early refusal of the settings to the first load", async () => {
    shell().answers.set("load_settings", () => {
      throw "settings unreadable";
    });
    startShell();
    await expect(backend.loadSettings()).rejects.toBe("settings unreadable");
  });

  it("fails as the native side does for a command it does not have; the recents stay empty", async () => {
    await expect(backend.windowReady()).rejects.toBe("Command window_ready not found");
    await expect(backend.loadRecents()).resolves.toEqual([]);
  });

  it.each([
    ["listenMenu", backend.listenMenu, "menu", "save", "save"],
    ["listenFsChanged", backend.listenFsChanged, "fs-changed", ["/n/a.md"], ["/n/a.md"]],
    ["listenOpenPaths", backend.listenOpenPaths, "open-paths", ["/n/b.md"], ["/n/b.md"]],
    [
      "listenDroppedFiles",
      backend.listenDroppedFiles,
      "tavro://files-dropped",
      ["/n/c.md", "/n/d"],
      ["/n/c.md", "/n/d"],
    ],
    [
      "listenSettingsChanged",
      backend.listenSettingsChanged,
      "settings-changed",
      { zoom: 2 },
      { ...defaultSettings, zoom: 2 },
    ],
  ] as [string, (h: (p: unknown) => void) => Promise<() => void>, string, unknown, unknown][])(
    "%s hands the handler each payload until unsubscribed",
    async (_, subscribe, event, payload, expected) => {
      const handler = vi.fn();
      const unsubscribe = await subscribe(handler);
      expect(shell().listeners(event)).toBe(1);
      shell().emit(event, payload);
      expect(handler).toHaveBeenCalledWith(expected);
      unsubscribe();
      unsubscribe();
      shell().emit(event, payload);
      expect(handler).toHaveBeenCalledTimes(1);
      expect(shell().listeners(event)).toBe(0);
      expect(
        shell()
          .commands()
          .filter((c) => c === "shell:unlisten"),
      ).toHaveLength(1);
    },
  );

  it("rejects a subscription the native side refuses", async () => {
    shell().answers.set("shell:listen", () => {
      throw "shell:listen not allowed on window `other`";
    });
    await expect(backend.listenMenu(() => undefined)).rejects.toBe(
      "shell:listen not allowed on window `other`",
    );
  });
});

describe("interceptClose", () => {
  const destroys = () =>
    shell()
      .commands()
      .filter((c) => c === "shell:window_destroy").length;

  it("keeps the window when the handler answers false, and asks again next time", async () => {
    const handler = vi.fn(async () => false);
    await backend.interceptClose(handler);
    expect(shell().pressClose()).toBe("asked");
    await flush();
    expect(shell().pressClose()).toBe("asked");
    await flush();
    expect([handler.mock.calls.length, destroys()]).toEqual([2, 0]);
  });

  it("destroys the window once when the handler answers true", async () => {
    let allow!: (value: boolean) => void;
    const handler = vi.fn(() => new Promise<boolean>((resolve) => (allow = resolve)));
    await backend.interceptClose(handler);
    shell().pressClose();
    await flush();
    allow(true);
    await flush();
    shell().pressClose();
    await flush();
    expect([handler.mock.calls.length, destroys()]).toEqual([1, 1]);
  });

  it("keeps the window when the handler fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const handler = vi.fn(async (): Promise<boolean> => {
      throw new Error("broken flow");
    });
    await backend.interceptClose(handler);
    shell().pressClose();
    await flush();
    shell().pressClose();
    await flush();
    expect([handler.mock.calls.length, destroys()]).toEqual([2, 0]);
  });

  it("stays on after subscribe, unsubscribe, subscribe", async () => {
    const first = vi.fn(async () => false);
    const second = vi.fn(async () => false);
    (await backend.interceptClose(first))();
    await backend.interceptClose(second);
    expect(shell().pressClose()).toBe("asked");
    await flush();
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([0, 1]);
  });

  it("lets the window close once unsubscribed", async () => {
    const unsubscribe = await backend.interceptClose(async () => false);
    unsubscribe();
    expect(shell().pressClose()).toBe("closed");
  });
});
