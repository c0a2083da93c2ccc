// Big notes in the real program: one over the size limit is refused with
// its size and the limit, without being read; one within it shows that it
// is opening and takes no key until it is shown.
import { execFileSync } from "node:child_process";
import {
  closeSync,
  ftruncateSync,
  mkdtempSync,
  openSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { recordToasts, toasts } from "./toasts";
import { freshHome, programEnv, Session, tavroBinary } from "./webdriver";
import { typeText, waitForWindow, windowIds } from "./xdo";

const MB = 1024 * 1024;

/** The bytes the program's own process has read so far (its /proc io count). */
function bytesRead(session: Session): number {
  const program = readdirSync("/proc").find((name) => {
    if (!/^\d+$/.test(name)) return false;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      return (
        parent === session.driverPid &&
        readFileSync(`/proc/${name}/cmdline`, "utf8").startsWith(tavroBinary)
      );
    } catch {
      return false;
    }
  });
  if (!program) throw new Error("the program's process was not found");
  return Number(/rchar: (\d+)/.exec(readFileSync(`/proc/${program}/io`, "utf8"))![1]);
}

describe("big notes", () => {
  it("refuses a note over the limit with its size, without reading it", async () => {
    const home = freshHome();
    const big = join(home.dir, "big.md");
    // Sparse: 200 MB that take no room on disk.
    writeFileSync(big, "# big\n");
    const fd = openSync(big, "r+");
    ftruncateSync(fd, 200 * MB);
    closeSync(fd);
    // A runtime folder of its own, shared with the second launch below.
    const env = { ...home.env, XDG_RUNTIME_DIR: mkdtempSync(join(tmpdir(), "tavro-runtime-")) };
    const session = await Session.start([], env);
    try {
      await waitForWindow("^Tavro$");
      await recordToasts(session);
      const before = bytesRead(session);
      // Handed to the running program from outside, as a second launch does.
      execFileSync(tavroBinary, [big], { env: programEnv(env), stdio: "ignore" });
      await session.waitFor("window.__toasts.length === 1");
      expect(await toasts(session)).toEqual([
        "Could not open big.md: too large (200 MB; Tavro opens notes up to 32 MB)",
      ]);
      expect(bytesRead(session) - before).toBeLessThan(10 * MB);
      expect(await session.execute<boolean>("return !!document.querySelector('.welcome');")).toBe(
        true,
      );
    } finally {
      await session.stop();
    }
  });

  it("shows a note within the limit as opening and takes no key meant for it meanwhile", async () => {
    const home = freshHome();
    const note = join(home.dir, "long.md");
    const line = "A line of a long note, with *emphasis* and a [link](https://example.com).\n";
    writeFileSync(note, "# Long\n\n" + line.repeat(Math.floor((16 * MB - 10) / line.length)));
    const env = { ...home.env, XDG_RUNTIME_DIR: mkdtempSync(join(tmpdir(), "tavro-runtime-")) };
    const session = await Session.start([], env);
    try {
      const win = await waitForWindow("^Tavro$");
      // Every key press the page receives, and whether the note was being opened then.
      await session.execute(`
        window.__keys = [];
        window.addEventListener("keydown", (e) => window.__keys.push(
          [e.key, !!document.querySelector(".opening-note")]), true);`);
      execFileSync(tavroBinary, [note], { env: programEnv(env), stdio: "ignore" });
      await session.waitFor("!!document.querySelector('.opening-note')", 30000);
      expect(
        await session.execute<string>(
          "return document.querySelector('.opening-note').textContent;",
        ),
      ).toBe("Opening long.md…");
      typeText(win, "zzz");
      await waitForWindow("^long.md — Tavro$", 120000);
      await session.waitFor("!document.querySelector('.opening-note')", 120000);
      await session.waitForEditorFocus(60000);
      expect(await session.execute<unknown>("return window.__keys;")).toEqual([
        ["z", true],
        ["z", true],
        ["z", true],
      ]);
      expect(
        await session.execute<string>(
          "return document.querySelector('.cm-content').textContent.slice(0, 20);",
        ),
      ).toMatch(/^# Long/);
      expect(windowIds("^long.md — Tavro$")).toContain(win);
    } finally {
      await session.stop();
    }
  });
});
