import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "../test/fakeShell";

const agents = {
  mac: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko)",
  windows: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)",
  linux: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5",
};
type Agent = keyof typeof agents;

async function platformUnder(agent: Agent) {
  vi.resetModules();
  vi.stubGlobal("navigator", { userAgent: agents[agent] });
  return import("./platform");
}

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__TAVRO_SHELL__;
});

describe("formatShortcut", () => {
  it.each<[Agent, string, string]>([
    ["mac", "Shift+Mod+O", "⇧⌘O"],
    ["mac", "Mod+S", "⌘S"],
    ["mac", "Mod+Shift+Alt+Ctrl+K", "⌃⌥⇧⌘K"],
    ["windows", "Shift+Mod+O", "Ctrl+Shift+O"],
    ["windows", "Mod+Ctrl+K", "Ctrl+K"],
    ["windows", "Alt+Shift+Mod+F", "Ctrl+Alt+Shift+F"],
    ["linux", "Shift+Mod+N", "Ctrl+Shift+N"],
    ["linux", "F11", "F11"],
  ])("under %s writes %s as %s", async (agent, spec, expected) => {
    const { formatShortcut } = await platformUnder(agent);
    expect(formatShortcut(spec)).toBe(expected);
  });
});

describe("platform values", () => {
  it.each<[Agent, boolean, boolean, string]>([
    ["mac", false, true, "Reveal in Finder"],
    ["windows", true, false, "Show in Explorer"],
    ["linux", false, false, "Open Containing Folder"],
  ])("under %s: windows %s, mac %s, reveal label %s", async (agent, win, mac, label) => {
    const p = await platformUnder(agent);
    expect([p.isWindows, p.isMac, p.revealLabel]).toEqual([win, mac, label]);
  });

  it.each<[Agent, boolean, boolean, boolean]>([
    ["linux", true, true, true],
    ["windows", true, true, true],
    ["mac", true, true, false],
    ["linux", false, false, false],
  ])(
    "under %s with the shell %s: native %s, native frame %s",
    async (agent, shell, native, frame) => {
      const p = await platformUnder(agent);
      if (shell) window.__TAVRO_SHELL__ = new FakeShell();
      expect([p.isNative(), p.hasNativeFrame()]).toEqual([native, frame]);
    },
  );
});
