// Keys typed just before Ctrl+S are in the saved file: the save never
// overtakes keys that the window has already received.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome, Session } from "./webdriver";
import { sleep } from "./wait";
import { keys, typeText, waitForWindow } from "./xdo";

describe("a quick save on the real program", () => {
  let session: Session;
  let dir: string;
  let win: string;
  const path = () => join(dir, "quick.md");

  beforeAll(async () => {
    const home = freshHome();
    dir = home.dir;
    writeFileSync(path(), "# Quick\n");
    session = await Session.start([path()], home.env);
    win = await waitForWindow("^quick.md — Tavro$");
    await session.waitForEditorFocus();
    keys(win, "ctrl+End");
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("writes every key typed before a Ctrl+S pressed at once", async () => {
    let expected = "# Quick\n";
    for (let round = 0; round < 3; round++) {
      // A save right after another one is taken for a repeat of the same key:
      // this one must not fall within that window.
      if (round > 0) await sleep(500);
      const line = `line ${round} typed quickly, then saved at once`;
      typeText(win, line, 1);
      keys(win, "ctrl+s");
      expected += line;
      // Saved once the editor holds every key and the title no longer marks
      // it unsaved; a save that missed keys leaves the mark.
      const saved = await session.seen(
        `document.querySelector('.cm-content')?.textContent.endsWith(${JSON.stringify(line)}) &&
         document.title === 'quick.md — Tavro'`,
        10000,
      );
      expect(readFileSync(path(), "utf8")).toBe(expected);
      expect(saved).toBe(true);
    }
  });
});
