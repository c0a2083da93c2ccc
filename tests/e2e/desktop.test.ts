// The program as a new user tries it on a Linux desktop: the update check of
// a build without an update address, the right-click menu and the developer
// tools, the file choosers' starting folder, and the text column in a window
// too narrow for its width setting.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { freshHome, Session } from "./webdriver";
import { choosePath, keys, typeText, waitForWindow } from "./xdo";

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

  it("offers Inspect Element on a right-click only in developer mode, switched without a restart", async () => {
    const home = homeWithNote();
    session = await Session.start([home.note], home.env);
    const s = session;
    const win = await waitForWindow("^plan.md — Tavro$");
    await s.waitForEditorFocus();
    const developerMode = (on: boolean) =>
      s.invoke("save_settings", {
        settings: { theme: "system", developerMode: on, zoom: 1, textWidth: "narrow" },
      });
    const fullHeight = await s.execute<number>("return innerHeight;");
    const at = await s.execute<{ x: number; y: number }>(
      "const r = document.querySelector('.cm-line:last-child').getBoundingClientRect(); return { x: r.x + 20, y: r.y + 40 };",
    );
    // The menu's last item, chosen from the keyboard; the docked inspector
    // takes its room from the page.
    const chooseLastItem = () => {
      execFileSync("xdotool", ["mousemove", "--window", win, String(at.x), String(at.y)]);
      execFileSync("xdotool", ["click", "3"]);
      keys(win, "Up", "Return", "Escape", "Escape");
    };
    const inspectorOpen = `innerHeight < ${fullHeight}`;

    chooseLastItem();
    // Off: the last item is an editing one. On, in the window already open:
    // Inspect Element.
    expect(await s.execute<number>("return innerHeight;")).toBe(fullHeight);
    expect((await developerMode(true)).ok).toBe(true);
    chooseLastItem();
    await s.waitFor(inspectorOpen, 20000);
    // Off again: the open inspector closes and the item is gone.
    expect((await developerMode(false)).ok).toBe(true);
    await s.waitFor(`!(${inspectorOpen})`, 20000);
    chooseLastItem();
    expect(await s.execute<number>("return innerHeight;")).toBe(fullHeight);
  });

  // The folder chooser starts in a real folder (the home folder in an empty
  // window), where a typed path and Return choose the folder.
  it("Open Folder… chooses a typed folder path with Return", async () => {
    const home = homeWithNote();
    session = await Session.start([], home.env);
    const s = session;
    const win = await waitForWindow("^Tavro$");
    await s.waitFor("!!document.querySelector('.welcome')");
    // Typed as a user does: the location entry, the folder's path, Return.
    keys(win, "ctrl+shift+o");
    const chooser = await waitForWindow("^Open Folder$");
    keys(chooser, "ctrl+l");
    typeText(chooser, home.project);
    keys(chooser, "Return");
    await s.waitFor(
      "[...document.querySelectorAll('.tree-label')].some((l) => l.textContent === 'plan.md')",
      20000,
    );
  });

  // Save As starts in the note's folder and proposes its name: a bare name
  // typed there saves beside the note.
  it("Save As… starts in the note's folder", async () => {
    const home = homeWithNote();
    session = await Session.start([home.note], home.env);
    const s = session;
    const win = await waitForWindow("^plan.md — Tavro$");
    await s.waitForEditorFocus();
    await choosePath({
      open: () => keys(win, "ctrl+shift+s"),
      title: "Save As",
      path: "copy",
      field: "name",
      chosen: () => s.seen("document.title === 'copy.md — Tavro'", 10000),
    });
    expect(existsSync(join(home.project, "copy.md"))).toBe(true);
    expect(readFileSync(join(home.project, "copy.md"), "utf8")).toBe("# Plan\n\nSome text.\n");
  });

  // The column has its width setting's measure, but never more than the
  // scroller less 32 px on either side. In the default window with the
  // sidebar open "Narrow" fits at 100%, "Wide" does not, nor "Narrow" at 150%;
  // widened, the window fits "Wide" again.
  it("keeps the text column 32 px inside the editor in a window too narrow for its width", async () => {
    const home = homeWithNote();
    writeFileSync(
      home.note,
      "# Plan\n\n" + "A line long enough to wrap at the column. ".repeat(12) + "\n",
    );
    session = await Session.start([home.project], home.env);
    const s = session;
    const win = await waitForWindow("^plan.md — Tavro$");
    await s.waitForEditorFocus();
    await s.waitFor("!!document.querySelector('.sidebar .tree-row')");
    const chooseWidth = async (label: string) => {
      await s.execute("document.querySelector('.width-btn').click();");
      await s.execute(
        "[...document.querySelectorAll('.status-pop .menu-item')].find((b) => b.textContent === arguments[0]).click();",
        [label],
      );
      await s.waitFor(
        `document.querySelector('.width-btn').textContent === ${JSON.stringify(label)}`,
      );
    };
    // The column's gaps to the scroller's inner edges (a scroll bar excluded),
    // in CSS pixels, and the room it has between them.
    const column = () =>
      s.execute<{ left: number; right: number; width: number; room: number }>(`
        const scroller = document.querySelector('.cm-scroller');
        const box = scroller.getBoundingClientRect();
        const inner = box.right - (scroller.offsetWidth - scroller.clientWidth);
        const text = document.querySelector('.cm-content').getBoundingClientRect();
        return { left: text.left - box.left, right: inner - text.right, width: text.width, room: inner - box.left };`);
    // WebKit lays out in 1/64 px.
    const unit = 1 / 64;
    const expectColumn = async (name: string, measure: number, fits: boolean) => {
      const c = await column();
      expect(c.room - 64 >= measure, `${name} fits`).toBe(fits);
      expect(c.width, `${name} width`).toBeCloseTo(Math.min(measure, c.room - 64), 1);
      expect(c.left, `${name} left gap`).toBeGreaterThanOrEqual(32 - unit);
      expect(c.right, `${name} right gap`).toBeGreaterThanOrEqual(32 - unit);
      await s.keepScreenshot(`column-${name}.png`);
    };

    await expectColumn("narrow-100", 640, true);
    await chooseWidth("Wide");
    await expectColumn("wide-100", 880, false);

    const full = await s.execute<number>("return innerWidth;");
    for (const zoom of [1.1, 1.25, 1.5]) {
      keys(win, "ctrl+equal");
      await s.waitFor(`Math.abs(innerWidth - ${full} / ${zoom}) <= 1`);
    }
    await chooseWidth("Narrow");
    await expectColumn("narrow-150", 640, false);

    keys(win, "ctrl+0");
    await s.waitFor(`innerWidth === ${full}`);
    await chooseWidth("Wide");
    execFileSync("xdotool", ["windowsize", win, "1260", "800"]);
    await s.waitFor(`innerWidth > ${full + 200}`);
    await expectColumn("wide-widened", 880, true);
  });
});
