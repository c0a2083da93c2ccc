// A new user's first note on the real program: open a CR LF note through the
// file chooser, edit it, save it, then save it under a new name.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome, Session } from "./webdriver";
import { choosePath, keys, typeText, waitForWindow } from "./xdo";

describe("a note end to end on the real program", () => {
  let session: Session;
  let dir: string;
  let win: string;

  beforeAll(async () => {
    const home = freshHome();
    dir = home.dir;
    writeFileSync(join(dir, "list.md"), "# Groceries\r\n\r\n- apples\r\n- bread\r\n");
    session = await Session.start([], home.env);
    win = await waitForWindow("^Tavro$");
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("opens with Ctrl+O, edits, and saves with CR LF kept on every line", async () => {
    await session.waitFor("!!document.querySelector('.welcome')");
    await choosePath({
      open: () => keys(win, "ctrl+o"),
      title: "Open File",
      path: join(dir, "list.md"),
      field: "location",
      chosen: () => session.seen("document.title === 'list.md — Tavro'", 10000),
    });

    await session.waitForEditorFocus();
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
    await session.keepScreenshot("edited-note.png");
  });

  it("saves under a typed name without extension as <name>.md", async () => {
    await choosePath({
      open: () => keys(win, "ctrl+shift+s"),
      title: "Save As",
      path: join(dir, "renamed"),
      field: "name",
      chosen: () => session.seen("document.title === 'renamed.md — Tavro'", 10000),
    });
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
