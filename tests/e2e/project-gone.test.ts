// The open project's folder removed from outside: the tree empties and a
// toast names the folder, the open note keeps its edits, and the folder is
// shown again once it is back.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { recordToasts, toasts } from "./toasts";
import { freshHome, Session } from "./webdriver";
import { keys, typeText, waitForWindow, windowIds } from "./xdo";

const rowCount = "document.querySelectorAll('.tree-row').length";

describe("a project whose folder is removed from outside", () => {
  let session: Session;
  let win: string;
  let folder: string;

  beforeAll(async () => {
    const home = freshHome();
    folder = join(home.dir, "proj");
    mkdirSync(join(folder, "inner"), { recursive: true });
    writeFileSync(join(folder, "inner", "a.md"), "# A\n");
    writeFileSync(join(folder, "b.md"), "# B\n");
    session = await Session.start([folder], home.env);
    win = await waitForWindow("^a.md — Tavro$");
    await session.waitForEditorFocus();
    await session.waitFor(`${rowCount} === 3`);
    await recordToasts(session);
    keys(win, "ctrl+End");
    typeText(win, "kept");
    await waitForWindow("^• a.md — Tavro$");
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("empties the tree, names the folder and keeps the note's edits", async () => {
    rmSync(folder, { recursive: true });
    await session.waitFor(`${rowCount} === 0`);
    await session.waitFor("window.__toasts.length === 1");
    expect(await toasts(session)).toEqual([
      `The folder proj is gone (${folder}). Its open notes stay open: Save As keeps them elsewhere.`,
    ]);
    expect(windowIds("^• a.md — Tavro$")).toContain(win);
    expect(
      await session.execute<string>(
        "return document.querySelector('.cm-content')?.textContent ?? '';",
      ),
    ).toContain("kept");
  });

  it("shows the folder again when it comes back", async () => {
    mkdirSync(folder);
    writeFileSync(join(folder, "c.md"), "# C\n");
    await session.waitFor(`${rowCount} === 1`);
    expect(windowIds("^• a.md — Tavro$")).toContain(win);
  });
});
