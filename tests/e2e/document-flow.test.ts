// A new user's first note on the real program: open a CR LF note through the
// file chooser, edit it, save it, then save it under a new name.
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Session } from "./webdriver";
import { keys, typeText, waitForWindow, windowIds } from "./xdo";

// Types a path into the open chooser and confirms it.
async function choose(title: string, path: string, clearName = false) {
  const chooser = await waitForWindow(`^${title}$`);
  await new Promise((r) => setTimeout(r, 300));
  if (clearName) keys(chooser, "ctrl+a");
  else keys(chooser, "ctrl+l");
  typeText(chooser, path);
  await new Promise((r) => setTimeout(r, 400));
  for (let i = 0; i < 5 && windowIds(`^${title}$`).length > 0; i++) {
    try {
      keys(chooser, "Return");
    } catch {
      // The chooser went away between the look and the key: it was answered.
    }
    await new Promise((r) => setTimeout(r, 500));
  }
}

describe("a note end to end on the real program", () => {
  let session: Session;
  let dir: string;
  let win: string;

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    writeFileSync(join(dir, "list.md"), "# Groceries\r\n\r\n- apples\r\n- bread\r\n");
    session = await Session.start([], { HOME: dir, XDG_CONFIG_HOME: join(dir, "config") });
    win = await waitForWindow("^Tavro$");
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("opens with Ctrl+O, edits, and saves with CR LF kept on every line", async () => {
    await session.waitFor("!!document.querySelector('.welcome')");
    keys(win, "ctrl+o");
    await choose("Open File", join(dir, "list.md"));
    await session.waitFor("document.title === 'list.md — Tavro'");

    keys(win, "ctrl+End");
    typeText(win, "- milk");
    // Keys typed reach the page some time after xdotool returns: save once
    // the editor holds all of them.
    await session.waitFor(
      "document.querySelector('.cm-content')?.textContent.endsWith('- milk') === true",
    );
    await session.waitFor("document.title === '• list.md — Tavro'");
    keys(win, "ctrl+s");
    await session.waitFor("document.title === 'list.md — Tavro'");
    expect(readFileSync(join(dir, "list.md"), "utf8")).toBe(
      "# Groceries\r\n\r\n- apples\r\n- bread\r\n- milk",
    );
    const shot = await session.screenshot();
    writeFileSync(join(tmpdir(), "tavro-edited-note.png"), shot);
  });

  it("saves under a typed name without extension as <name>.md", async () => {
    keys(win, "ctrl+shift+s");
    await choose("Save As", join(dir, "renamed"), true);
    await session.waitFor("document.title === 'renamed.md — Tavro'");
    expect(existsSync(join(dir, "renamed.md"))).toBe(true);
    expect(readFileSync(join(dir, "renamed.md"), "utf8")).toBe(
      "# Groceries\r\n\r\n- apples\r\n- bread\r\n- milk",
    );
    expect(
      await session.execute<string>(
        "return document.querySelector('.tab.active')?.textContent ?? document.title;",
      ),
    ).toContain("renamed.md");
  });
});
