// A note whose in-place save was killed part-way, opened in the real
// program: the program finishes the save before it shows the note, and says
// so once.
import { spawnSync } from "node:child_process";
import { linkSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { expect, it } from "vitest";
import { freshHome, Session } from "./webdriver";

const cutSave = resolve(__dirname, "../../build/cut_save");

it("opens a note whose save was cut short whole, and says so", async () => {
  const { dir, env } = freshHome();
  const path = join(dir, "shared.md");
  const old = "# Old\n\n" + "an old line\n".repeat(300);
  const text = "# New\n\nthe whole new text\n";
  writeFileSync(path, old);
  // A second hard link makes the save overwrite the note in place.
  linkSync(path, join(dir, "shared link.md"));
  expect(spawnSync(cutSave, [path, text]).signal).toBe("SIGSYS");
  expect(readFileSync(path, "utf8")).toBe(text + old.slice(text.length));

  const session = await Session.start([path], env);
  try {
    await session.waitFor("document.title === 'shared.md — Tavro'", 30000);
    const message = "The interrupted save of shared.md was completed.";
    await session.waitFor(
      `document.querySelector('.update-toast-title')?.textContent === ${JSON.stringify(message)}`,
    );
    await session.waitFor(
      "document.querySelector('.cm-content')?.textContent.endsWith('the whole new text') === true",
    );
    expect(
      await session.execute<boolean>(
        "return document.querySelector('.cm-content').textContent.includes('an old line');",
      ),
    ).toBe(false);
    expect(readFileSync(path, "utf8")).toBe(text);
    expect(readFileSync(join(dir, "shared link.md"), "utf8")).toBe(text);
  } finally {
    await session.stop();
  }
});
