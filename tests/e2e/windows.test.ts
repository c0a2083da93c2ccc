// Windows of the real program: a new window from the page, the menu's
// Develop items, and Exit ending the process with status 0.
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync, chmodSync, existsSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { sleep, waitFor } from "./wait";
import { freshHome, programEnv, Session, tavroBinary } from "./webdriver";
import { keys, waitForWindow, windowIds } from "./xdo";

describe("windows", () => {
  it("opens a new window whose page sees its start-up query", async () => {
    const { env } = freshHome();
    const session = await Session.start([], env);
    try {
      expect(await session.invoke("open_new_window", { query: "?new=1" })).toEqual({
        ok: true,
        value: null,
      });
      let handles: string[] = [];
      await waitFor(async () => {
        handles = await session.command<string[]>("GET", "/window/handles");
        return handles.length >= 2;
      }, "the new window");
      expect(handles.length).toBe(2);
      const first = await session.command<string>("GET", "/window");
      const other = handles.find((h) => h !== first)!;
      await session.command("POST", "/window", { handle: other });
      await session.waitFor("document.readyState === 'complete'");
      expect(await session.execute<string>("return location.search;")).toBe("?new=1");

      // A menu accelerator reaches the focused window's page and no other.
      // The pages' own key handlers are kept from the key (its default is
      // not prevented), so that the accelerator runs.
      const listen = `const done = arguments[0]; window.__heard = [];
        window.addEventListener("keydown", (e) => e.stopImmediatePropagation(), true);
        window.__TAVRO_SHELL__.listen("menu", (e) => window.__heard.push(e.payload)).then(() => done(true));`;
      await session.executeAsync(listen);
      await session.command("POST", "/window", { handle: first });
      await session.executeAsync(listen);
      // Either window may take the focus; exactly that one hears the action.
      // The new window shows its untitled note.
      const ids = windowIds("^(Untitled.md — )?Tavro$");
      expect(ids).toHaveLength(2);
      keys(ids[0], "ctrl+shift+e");
      const heardIn = async (handle: string) => {
        await session.command("POST", "/window", { handle });
        return session.execute<string[]>("return window.__heard;");
      };
      await waitFor(
        async () => (await heardIn(first)).length + (await heardIn(other)).length > 0,
        "a window to hear the action",
      );
      // The other window must not hear it as well: it is given a moment to.
      await sleep(500);
      const heardHere = await heardIn(first);
      const heardThere = await heardIn(other);
      expect([heardHere, heardThere].sort((a, b) => a.length - b.length)).toEqual([
        [],
        ["toggle_mode"],
      ]);
    } finally {
      await session.stop();
    }
  });

  it("resizes and reloads through the Develop menu, and reveals the settings folder", async () => {
    const { dir: home, env } = freshHome();
    // Developer mode shows the Develop menu; a stand-in file-manager handler
    // records what it is asked to open.
    const config = join(home, "config", "org.tavro.tavro");
    const bin = join(home, "bin");
    mkdirSync(config, { recursive: true });
    mkdirSync(bin, { recursive: true });
    writeFileSync(join(config, "settings.json"), '{"developerMode": true}');
    const record = join(home, "opened");
    writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s' "$1" > '${record}'\n`);
    chmodSync(join(bin, "xdg-open"), 0o755);
    const session = await Session.start([], { ...env, PATH: `${bin}:${process.env.PATH}` });
    try {
      const win = await waitForWindow("^Tavro$");
      // File, Edit, View, Develop: the first Develop item resizes to 1000 × 640.
      keys(win, "F10", "Right", "Right", "Right", "Down", "Return");
      await session.waitFor("window.innerWidth === 1000 && window.innerHeight === 640");

      await session.execute("window.__beforeReload = true;");
      keys(win, "ctrl+r");
      await session.waitFor("document.readyState === 'complete' && !window.__beforeReload");

      // Reveal Settings Folder is the last Develop item.
      keys(win, "F10", "Right", "Right", "Right", "Up", "Return");
      await waitFor(() => existsSync(record), "the settings folder to be revealed", 10000);
      expect(readFileSync(record, "utf8")).toBe(`file://${config}`);
    } finally {
      await session.stop();
    }
  });

  it("File › Exit closes every window and ends the process with status 0", async () => {
    // A clean note: its title shows once the page has started and read it.
    const { dir, env } = freshHome();
    writeFileSync(join(dir, "n.md"), "# n\n");
    const child = spawn(tavroBinary, [join(dir, "n.md")], {
      env: programEnv(env),
      stdio: ["ignore", "ignore", "inherit"],
    });
    const exited = new Promise<number | null>((r) => child.on("exit", (code) => r(code)));
    const win = await waitForWindow("^n.md — Tavro$");
    keys(win, "F10", "Up", "Return");
    expect(await exited).toBe(0);
  });
});
