import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, type RecentProject } from "../common/wire";
import { noop } from "./backend";
import { demoBackend as backend, recentsStorageKey, settingsStorageKey } from "./demo";
import { demoFiles, demoRecents } from "./demoWorkspace";

describe("in a plain browser", () => {
  beforeEach(() => {
    localStorage.clear();
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it("reads a note the demonstration lacks as a new file", async () => {
    expect(await backend.readFile("~/Documents/journal/missing.md")).toEqual({
      text: "# missing.md\n\n(new file)\n",
      writable: true,
      eol: "\n",
    });
  });

  it("keeps a CR LF save and reads it back with its line ending", async () => {
    const path = "~/Documents/journal/crlf.md";
    await backend.saveFile(path, "# A\n\nb\n", "\r\n");
    expect(await backend.readFile(path)).toEqual({
      text: "# A\r\n\r\nb\r\n",
      writable: true,
      eol: "\r\n",
    });
    demoFiles.delete(path);
  });

  it.each([
    ["~/Documents/journal", 5],
    ["~/Documents/journal/2026", 3],
    ["~/Documents", 5],
    ["~/Documents/jour", 0],
  ])("counts %s as %i notes", async (path, count) => {
    expect(await backend.countMarkdown(path)).toBe(count);
  });

  it("answers the demonstration tree for any folder, named after its paths", async () => {
    const tree = await backend.readDirTree("/anywhere");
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
    expect(files).toEqual([...demoFiles.keys()]);
  });

  it.each([
    ["nothing stored", null],
    ["garbage", "{not json"],
    ["null", "null"],
    ["an object", '{"path": "/x"}'],
  ])("shows the demonstration recents when %s is stored", async (_, stored) => {
    if (stored !== null) localStorage.setItem(recentsStorageKey, stored);
    const recents = await backend.loadRecents();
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
    expect(demoRecents(now).map((r) => (now - r.openedAt) / day)).toEqual([0, 1, 14, 23]);
  });

  it("saves and loads recents through local storage", async () => {
    const list: RecentProject[] = [{ path: "/n", name: "n", isFile: false, openedAt: 5 }];
    await backend.saveRecents(list);
    expect(JSON.parse(localStorage.getItem(recentsStorageKey)!)).toEqual(list);
    expect(await backend.loadRecents()).toEqual(list);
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
    if (stored !== null) localStorage.setItem(settingsStorageKey, stored);
    expect(await backend.loadSettings()).toEqual(expected);
  });

  it("falls back and forgets quietly when local storage throws", async () => {
    const refuse = () => {
      throw new DOMException("denied", "SecurityError");
    };
    localStorage.setItem(recentsStorageKey, '[{"path":"/n"}]');
    vi.stubGlobal("localStorage", { getItem: refuse, setItem: refuse });
    await expect(backend.saveRecents([])).resolves.toBeUndefined();
    await expect(backend.saveSettings({ ...defaultSettings, zoom: 2 })).resolves.toBeUndefined();
    expect((await backend.loadRecents()).length).toBe(4);
    expect(await backend.loadSettings()).toEqual(defaultSettings);
  });

  it("answers the dialogs with demonstration paths and the prompt", async () => {
    const prompt = vi.fn((_text?: string, _value?: string): string | null => "notes.md");
    vi.stubGlobal("prompt", prompt);
    expect(await backend.pickFile()).toBe("~/Documents/journal/ideas.md");
    expect(await backend.pickFolder()).toBe("~/Documents/journal");
    expect(await backend.pickSavePath("Untitled.md")).toBe("notes.md");
    expect(prompt).toHaveBeenCalledWith("Save as (file name):", "Untitled.md");
    prompt.mockReturnValueOnce("").mockReturnValueOnce(null);
    expect([await backend.pickSavePath("a.md"), await backend.pickSavePath("a.md")]).toEqual([
      null,
      null,
    ]);
  });

  it("answers the window and update calls without a native side", async () => {
    const handler = vi.fn();
    const unsubscribes = await Promise.all([
      backend.listenMenu(handler),
      backend.listenFsChanged(handler),
      backend.listenOpenPaths(handler),
      backend.listenSettingsChanged(handler),
      backend.interceptClose(async () => true),
      backend.listenDroppedFiles(handler),
    ]);
    expect(unsubscribes.every((u) => u === noop)).toBe(true);
    expect(await backend.windowReady()).toEqual([]);
    expect(await backend.claimUpdateCheck()).toBe(false);
    expect(await backend.defaultAppStatus()).toEqual({ method: "none", isDefault: null });
    await expect(backend.closeWindow()).resolves.toBeUndefined();
  });
});
