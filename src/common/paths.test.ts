import { afterEach, describe, expect, it, vi } from "vitest";
import { baseName, isInside, joinPath, parentDir, remapPath } from "./paths";

describe("path helpers", () => {
  it.each([
    ["C:/notes/", "notes"],
    ["C:\\notes\\a.md", "a.md"],
    ["/", "/"],
    ["/home/ana/notes/a.md", "a.md"],
    ["/home/ana/notes//", "notes"],
    ["a.md", "a.md"],
  ])("baseName(%s) is %s", (path, expected) => {
    expect(baseName(path)).toBe(expected);
  });

  it.each([
    ["C:/notes/a.md", "C:/notes"],
    ["C:/a.md", "C:/"],
    ["C:/notes/", "C:/"],
    ["c:/x", "c:/"],
    ["/a", "/"],
    ["a", "/"],
    ["/", "/"],
    ["/home/ana/notes/a.md", "/home/ana/notes"],
    ["/home/ana/", "/home"],
  ])("parentDir(%s) is %s", (path, expected) => {
    expect(parentDir(path)).toBe(expected);
  });

  it.each([
    ["/home/ana", "a.md", "/home/ana/a.md"],
    ["/", "a.md", "/a.md"],
    ["C:/", "a.md", "C:/a.md"],
  ])("joinPath(%s, %s) is %s", (dir, name, expected) => {
    expect(joinPath(dir, name)).toBe(expected);
  });

  it.each([
    ["C:/n/sub/a.md", "C:/n/sub", true],
    ["C:/n/subway", "C:/n/sub", false],
    ["C:/n/sub", "C:/n/sub", false],
    ["C:/n/sub/", "C:/n/sub/", false],
    ["C:/n/sub/", "C:/n/sub", true],
    ["/home/ana/", "/home/ana", true],
    ["/home/ana/a.md", "/", true],
    ["/", "/", false],
    ["/home/Ana/a.md", "/home/ana", false],
  ])("isInside(%s, %s) is %s", (path, dir, expected) => {
    expect(isInside(path, dir)).toBe(expected);
  });

  it.each([
    ["C:/n/old/x.md", "C:/n/old", "C:/n/new", "C:/n/new/x.md"],
    ["C:/n/old", "C:/n/old", "C:/n/new", "C:/n/new"],
    ["C:/n/older", "C:/n/old", "C:/n/new", "C:/n/older"],
    ["/home/ana/j/2026/a.md", "/home/ana/j", "/srv/j", "/srv/j/2026/a.md"],
    ["/home/ana/j/a.md", "/home/ana/j/a.md", "/home/ana/k/a.md", "/home/ana/k/a.md"],
  ])("remapPath(%s, %s, %s) is %s", (path, from, to, expected) => {
    expect(remapPath(path, from, to)).toBe(expected);
  });
});

describe("normalizeSlashes", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it.each([
    ["Windows NT 10.0; Win64; x64", "C:\\notes\\a.md", "C:/notes/a.md"],
    ["X11; Linux x86_64", "/home/ana/a\\b.md", "/home/ana/a\\b.md"],
    ["Macintosh; Intel Mac OS X 14_0", "/Users/ana/a\\b.md", "/Users/ana/a\\b.md"],
  ])("under %s turns %s into %s", async (agent, path, expected) => {
    vi.resetModules();
    vi.stubGlobal("navigator", { userAgent: `Mozilla/5.0 (${agent})` });
    const { normalizeSlashes } = await import("./paths");
    expect(normalizeSlashes(path)).toBe(expected);
  });
});
