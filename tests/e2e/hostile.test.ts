// Notes a user should not be hurt by, opened in the real program: a binary
// file, a note that tries to run script, and a large note. Each opens
// clearly and nothing on disk changes unless the user saves an edit.
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { freshHome, Session } from "./webdriver";
import { sleep, within } from "./wait";
import { keys, typeText, waitForWindow } from "./xdo";

async function openThroughChooser(path: string) {
  const { dir, env } = freshHome();
  const script = join(dir, "dialogs");
  writeFileSync(script, JSON.stringify(path) + "\n");
  const session = await Session.start([`--dialog-script=${script}`], env);
  const win = await waitForWindow("^Tavro$");
  await session.waitFor("!!document.querySelector('.welcome')");
  // The welcome screen can show before the page listens for the menu, and a
  // loaded machine may be slow to pass the key on: press it again, as a user
  // would, until the program asks for a file (it logs each scripted request).
  for (let press = 0; !existsSync(`${script}.log`); press++) {
    if (press === 4) throw new Error("Ctrl+O never asked for a file");
    keys(win, "ctrl+o");
    await within(() => existsSync(`${script}.log`), 5000);
  }
  return { session, win };
}

const status = (s: Session) =>
  s.execute<string>("return document.querySelector('.status-left')?.textContent ?? '';");

describe("hostile notes", () => {
  it("a binary file opens read-only and is never written", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    const path = join(dir, "image.md");
    const bytes = Buffer.from([
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0xff, 0xfe,
    ]);
    writeFileSync(path, bytes);
    const { session, win } = await openThroughChooser(path);
    try {
      await session.waitFor("document.title === 'image.md — Tavro'");
      expect(await status(session)).toBe("Read-only");
      typeText(win, "typed");
      keys(win, "ctrl+s");
      // Nothing must be saved: the key is given a moment to do harm.
      await sleep(500);
      expect(await session.execute<string>("return document.title;")).toBe("image.md — Tavro");
      expect(readFileSync(path).equals(bytes)).toBe(true);
    } finally {
      await session.stop();
    }
  });

  it("a note with script in it shows the text and runs nothing", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    const path = join(dir, "trap.md");
    const text =
      '# Trap\n\n<script>window.__ran = true</script>\n<img src="x" onerror="window.__ran = true">\n[link](javascript:window.__ran=true)\n';
    writeFileSync(path, text);
    const { session } = await openThroughChooser(path);
    try {
      await session.waitFor("document.title === 'trap.md — Tavro'");
      // No script must run: the note is given a moment to run it.
      await sleep(500);
      expect(await session.execute<boolean>("return window.__ran === true;")).toBe(false);
      expect(
        await session.execute<string>("return document.querySelector('.cm-content').textContent;"),
      ).toContain("<script>window.__ran = true</script>");
    } finally {
      await session.stop();
    }
  });

  it("a 5 MB note opens and saves an edit", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    const path = join(dir, "large.md");
    const line = "A line of a long note, with *emphasis* and `code`.\n";
    const text = line.repeat(Math.ceil((5 * 1024 * 1024) / line.length));
    writeFileSync(path, text);
    const { session, win } = await openThroughChooser(path);
    try {
      await session.waitFor("document.title === 'large.md — Tavro'", 30000);
      await session.waitForEditorFocus();
      typeText(win, "X");
      await session.waitFor("document.title === '• large.md — Tavro'");
      keys(win, "ctrl+s");
      await session.waitFor("document.title === 'large.md — Tavro'", 30000);
      expect(readFileSync(path, "utf8")).toBe("X" + text);
    } finally {
      await session.stop();
    }
  });
});
