// Dropping files on the real program from another program, through the
// display's drag and drop as a user does from a file manager: a small GTK
// window (build/drag_source) offers the files' addresses, and the pointer
// carries them over the program's window with xdotool.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { waitFor } from "./wait";
import { keptPath, Session } from "./webdriver";
import { waitForWindow } from "./xdo";

const dragSource = resolve(__dirname, "../../build/drag_source");
const xdotool = (...args: string[]) =>
  execFileSync("xdotool", args, { encoding: "utf8", timeout: 15000 });

/** A window's place and size on the screen. */
function geometry(id: string): { x: number; y: number; w: number; h: number } {
  const shell = Object.fromEntries(
    xdotool("getwindowgeometry", "--shell", id)
      .trim()
      .split("\n")
      .map((line) => line.split("=")),
  );
  return { x: +shell.X, y: +shell.Y, w: +shell.WIDTH, h: +shell.HEIGHT };
}

describe("files dropped on the program from another program", () => {
  let session: Session | undefined;
  let source: ChildProcess | undefined;
  afterEach(async () => {
    source?.kill();
    source = undefined;
    await session?.stop();
    session = undefined;
  });

  /**
   * Drags `uris` from a new drag source beside the program's window onto
   * the middle of its page and lets go once `over` (a page expression) shows
   * that the drag is over the drop area.
   */
  async function drop(uris: string[], over: string) {
    const win = await waitForWindow("Tavro$");
    source = spawn(dragSource, uris, { stdio: "ignore" });
    const from = await waitForWindow("^drag source$");
    // Side by side: the source beside the program's window, not over it.
    const target = geometry(win);
    const place = { x: target.x + target.w + 10, y: target.y + 10 };
    xdotool("windowmove", "--sync", from, String(place.x), String(place.y));
    await waitFor(() => geometry(from).x === place.x, "the drag source to move");
    const src = geometry(from);
    expect(src.x).toBeGreaterThanOrEqual(target.x + target.w);

    xdotool("mousemove", "--sync", String(src.x + 20), String(src.y + 20));
    xdotool("mousedown", "1");
    // Past the drag threshold, then over the page until it shows the drag
    // over its drop area, moving as a user's hand does meanwhile.
    xdotool("mousemove", "--sync", String(src.x + 40), String(src.y + 40));
    const middle = { x: target.x + target.w / 2, y: target.y + target.h / 2 };
    let step = 0;
    await waitFor(async () => {
      step += 1;
      xdotool("mousemove", String(middle.x + (step % 5)), String(middle.y));
      return session!.execute<boolean>(`return !!(${over});`);
    }, "the drag to reach the drop area");
    xdotool("mouseup", "1");
  }

  /**
   * The whole screen, both windows, kept for looking at after the run, once
   * the page has painted what it shows now (two animation frames later).
   */
  async function keepScreen(name: string) {
    await session!.executeAsync(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));",
    );
    execFileSync("import", ["-window", "root", keptPath(name)]);
  }

  it("opens a note dragged onto the welcome screen", async () => {
    const started = await Session.inFreshHome();
    session = started.session;
    mkdirSync(join(started.dir, "My notes"));
    const note = join(started.dir, "My notes", "été 100%.md");
    writeFileSync(note, "# dropped here\n\nfrom another program\n");
    await session.waitFor("!!document.querySelector('.welcome')");
    await drop([pathToFileURL(note).href], "document.querySelector('.welcome.drag-over')");
    await session.waitFor("document.title === 'été 100%.md — Tavro'");
    await session.waitFor(
      "document.querySelector('.cm-content')?.textContent.includes('from another program')",
    );
    // The drop area's mark is gone, and the page is still the program's own.
    const shown = await session.execute<{ href: string; marked: boolean }>(
      "return { href: location.href, marked: !!document.querySelector('.drag-over') };",
    );
    expect(shown.href).toMatch(/^tavro:\/\/localhost\//);
    expect(shown.marked).toBe(false);
    await keepScreen("dropped-note.png");
  });

  it("opens a dragged folder as the project, the first of the items dragged", async () => {
    const started = await Session.inFreshHome();
    session = started.session;
    const project = join(started.dir, "garden");
    mkdirSync(project);
    writeFileSync(join(project, "roses.md"), "# roses\n");
    const other = join(started.dir, "other.md");
    writeFileSync(other, "# other\n");
    await session.waitFor("!!document.querySelector('.welcome')");
    const uris = [`file://localhost${pathToFileURL(project).pathname}`, pathToFileURL(other).href];
    await drop(uris, "document.querySelector('.welcome.drag-over')");
    await session.waitFor("document.querySelector('.sidebar-title')?.textContent === 'garden'");
    await session.waitFor(
      "[...document.querySelectorAll('.tree-label')].some((l) => l.textContent === 'roses.md')",
    );
    await session.waitFor("document.title === 'roses.md — Tavro'");
    await keepScreen("dropped-folder.png");
  });
});
