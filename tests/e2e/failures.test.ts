// A write or read that fails is told: the note's window shows a toast with
// the note's name and the system's text, keeps the edits, and does not
// close after a failed save.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { recordToasts, toasts } from "./toasts";
import { freshHome, Session } from "./webdriver";
import { keys, typeText, waitForWindow, windowIds } from "./xdo";

describe("a note whose folder was removed from outside", () => {
  let session: Session;
  let win: string;

  beforeAll(async () => {
    const home = freshHome();
    const folder = join(home.dir, "doomed");
    mkdirSync(folder);
    writeFileSync(join(folder, "a.md"), "# A\n");
    session = await Session.start([join(folder, "a.md")], home.env);
    win = await waitForWindow("^a.md — Tavro$");
    await session.waitForEditorFocus();
    await recordToasts(session);
    rmSync(folder, { recursive: true });
    keys(win, "ctrl+End");
    typeText(win, "kept");
    await waitForWindow("^• a.md — Tavro$");
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("tells a failed Ctrl+S and keeps the edits", async () => {
    keys(win, "ctrl+s");
    await session.waitFor("window.__toasts.length === 1");
    expect(await toasts(session)).toEqual([
      expect.stringMatching(/^Could not save a\.md: No such file or directory/),
    ]);
    expect(windowIds("^• a.md — Tavro$")).toContain(win);
    expect(
      await session.execute<string>(
        "return document.querySelector('.cm-content')?.textContent ?? '';",
      ),
    ).toContain("kept");
  });

  it("tells a failed Save in the close question and keeps the window", async () => {
    // The first toast goes away by itself before the close asks.
    await session.waitFor("!document.querySelector('.update-toast.notice')", 10000);
    keys(win, "ctrl+w");
    await session.waitFor("!!document.querySelector('.modal')");
    // Save is the question's default button.
    keys(win, "Return");
    await session.waitFor("window.__toasts.length === 2");
    expect((await toasts(session))[1]).toMatch(/^Could not save a\.md: No such file or directory/);
    await session.waitFor("!document.querySelector('.modal')");
    expect(windowIds("^• a.md — Tavro$")).toContain(win);
  });
});
