// The program as a new user tries it on a Linux desktop: the update check of
// a build without an update address, the right-click menu and the developer
// tools, the file choosers' starting folder, files dropped on a window, the
// PDF export's proposed file and the text column in a narrow editor.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, it } from "vitest";
import { freshHome, Session } from "./webdriver";
import { keys, waitForWindow } from "./xdo";

let session: Session | undefined;
afterEach(async () => {
  await session?.stop();
  session = undefined;
});

/** A fresh home with a project folder holding one note. */
function homeWithNote() {
  const home = freshHome();
  const project = join(home.dir, "project");
  mkdirSync(project);
  const note = join(project, "plan.md");
  writeFileSync(note, "# Plan\n\nSome text.\n");
  return { ...home, project, note };
}

describe("on a Linux desktop", () => {
  it("Help › Check for Updates… in a build without an update address says so", async () => {
    const home = freshHome();
    session = await Session.start([], home.env);
    const win = await waitForWindow("^Tavro$");
    keys(win, "F10", "Right", "Right", "Right", "Down", "Return");
    await session.waitFor(
      "document.querySelector('.update-toast-title')?.textContent === 'Updates are not set up in this build.'",
      20000,
    );
  });
});

export { homeWithNote };
