// A folder as a project on the real program: opened through the folder
// chooser, worked on in the file tree, followed as it changes on disk, and
// found again in the recent projects after a restart.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Session } from "./webdriver";
import { keys, typeText, waitForWindow, waitForWindowGone, windowIds } from "./xdo";

/**
 * Answers the folder chooser with a typed path. The chooser starts on its
 * recent files, where a typed folder cannot be chosen, so it is first sent
 * to the home folder (Alt+Home); the inline completion that follows a typed
 * folder name is deleted before Return. Keys can be lost while the chooser
 * is still settling under load, so the path is typed again, in full, until
 * the chooser closes (each try waits a while for it to close).
 */
async function chooseFolder(win: string, path: string) {
  // The shortcut is pressed again when no chooser came of it.
  let chooser: string | undefined;
  for (let press = 0; press < 3 && !chooser; press++) {
    keys(win, "ctrl+shift+o");
    chooser = await waitForWindow("^Open Folder$", 8000).catch(() => undefined);
  }
  if (!chooser) throw new Error("no folder chooser");
  for (let attempt = 0; attempt < 4 && windowIds("^Open Folder$").length > 0; attempt++) {
    try {
      keys(chooser, "alt+Home");
      keys(chooser, "ctrl+l", "ctrl+a");
      typeText(chooser, path);
      keys(chooser, "Delete", "Return");
    } catch {
      // The chooser went away between the look and the key: it was answered.
    }
    await waitForWindowGone(chooser, 5000);
  }
  expect(windowIds("^Open Folder$")).toEqual([]);
}

const rowSelector = (name: string) =>
  `[...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-label')?.textContent === ${JSON.stringify(name)})`;

describe("a folder as a project on the real program", () => {
  let session: Session;
  let home: string;
  let project: string;
  let win: string;
  const env = () => ({ HOME: home, XDG_CONFIG_HOME: join(home, "config") });

  /** The middle of a tree row, as the web view's element for pointer actions. */
  async function element(name: string): Promise<Record<string, string>> {
    await session.waitFor(`!!${rowSelector(name)}`);
    return session.execute(`return ${rowSelector(name)};`);
  }

  async function pointer(actions: unknown[]) {
    await session.command("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }],
    });
    await session.command("DELETE", "/actions");
  }

  // A note that opens shows an "Opening…" notice that takes the mouse until
  // the note is drawn: the click waits for it to go.
  const rightClick = async (name: string) => {
    await session.waitFor("!document.querySelector('.opening-scrim')");
    await pointer([
      { type: "pointerMove", origin: await element(name), x: 0, y: 0 },
      { type: "pointerDown", button: 2 },
      { type: "pointerUp", button: 2 },
    ]);
  };

  /**
   * Types a name into the tree's inline editor, which holds the keyboard
   * focus, and commits it once the editor shows it.
   */
  async function typeName(name: string, shown: string) {
    await session.waitFor("document.activeElement?.classList.contains('tree-input')");
    execFileSync("xdotool", ["type", "--delay", "15", "--", name]);
    await session.waitFor(`document.activeElement?.value === ${JSON.stringify(shown)}`);
    execFileSync("xdotool", ["key", "Return"]);
  }

  async function menuItem(label: string) {
    await session.waitFor(
      `[...document.querySelectorAll('[role=menuitem]')].some((b) => b.textContent === ${JSON.stringify(label)})`,
    );
    await session.execute(
      `[...document.querySelectorAll('[role=menuitem]')].find((b) => b.textContent === arguments[0]).click();`,
      [label],
    );
  }

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    project = join(home, "garden");
    mkdirSync(join(project, "beds"), { recursive: true });
    mkdirSync(join(project, "archive"));
    writeFileSync(join(project, "beds", "roses.md"), "# Roses\n\nPrune in March.\n");
    writeFileSync(join(project, "tools.md"), "# Tools\n");
    session = await Session.start([], env());
    win = await waitForWindow("^Tavro$");
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("opens the folder from the chooser: the tree shows it and its first note opens", async () => {
    await session.waitFor("!!document.querySelector('.welcome')");
    await chooseFolder(win, project);
    await session.waitFor("document.title === 'roses.md — Tavro'");
    expect(
      await session.execute("return document.querySelector('.sidebar-title').textContent;"),
    ).toBe("garden");
    expect(
      await session.execute(
        "return [...document.querySelectorAll('.tree-label')].map((l) => l.textContent);",
      ),
    ).toEqual(["archive", "beds", "roses.md", "tools.md"]);
  });

  it("creates a note from the context menu, renames it, and drags it into a subfolder", async () => {
    // The keyboard goes to the program's window (the closed chooser may have
    // left it nowhere); focused before any inline editor exists, so that
    // nothing of this takes the editor's focus away.
    keys(win);
    // On the open note: the driver's right button also clicks, which only
    // selects what is already selected.
    await rightClick("roses.md");
    await menuItem("New Note");
    await typeName("idea", "idea.md");
    await session.waitFor("document.title === 'idea.md — Tavro'");
    expect(existsSync(join(project, "beds", "idea.md"))).toBe(true);

    await rightClick("idea.md");
    await menuItem("Rename");
    await typeName("plan", "plan.md");
    await session.waitFor("document.title === 'plan.md — Tavro'");
    expect(existsSync(join(project, "beds", "idea.md"))).toBe(false);
    expect(existsSync(join(project, "beds", "plan.md"))).toBe(true);

    const from = await element("plan.md");
    const to = await element("archive");
    await pointer([
      { type: "pointerMove", origin: from, x: 0, y: 0 },
      { type: "pointerDown", button: 0 },
      { type: "pointerMove", origin: from, x: 0, y: 8, duration: 100 },
      { type: "pointerMove", origin: to, x: 0, y: 0, duration: 200 },
      { type: "pause", duration: 150 },
      { type: "pointerUp", button: 0 },
    ]);
    await session.waitFor(
      `document.querySelector('.tab.active')?.textContent.includes('plan.md') && !!document.querySelector('[title=${JSON.stringify(join(project, "archive", "plan.md"))}]')`,
    );
    expect(existsSync(join(project, "archive", "plan.md"))).toBe(true);
    expect(existsSync(join(project, "beds", "plan.md"))).toBe(false);
  });

  it("follows the disk: a new note appears, an open clean note updates, an edited one is marked", async () => {
    writeFileSync(join(project, "outside.md"), "");
    await session.waitFor(`!!${rowSelector("outside.md")}`);

    writeFileSync(join(project, "archive", "plan.md"), "# Plan\n\nfrom outside\n");
    await session.waitFor(
      "document.querySelector('.cm-content')?.textContent.includes('from outside')",
    );

    await session.execute("document.querySelector('.cm-content').focus();");
    typeText(win, "typed ");
    // Every key has reached the note before the file changes again: the
    // program may take the disk's report before keys still queued for it.
    await session.waitFor(
      "document.title === '• plan.md — Tavro' && document.querySelector('.cm-content').textContent.includes('typed')",
    );
    writeFileSync(join(project, "archive", "plan.md"), "# Plan\n\nagain from outside\n");
    await session.waitFor(
      "document.querySelector('.status-left')?.textContent === 'Changed on disk — Ctrl+S to resolve'",
    );
    expect(
      await session.execute("return document.querySelector('.cm-content').textContent;"),
    ).toContain("typed");
  });

  it("an open name box turned from a note's into a folder's, or back, shows the new name", async () => {
    const press = (key: string) => execFileSync("xdotool", ["key", "--clearmodifiers", key]);
    const box = (name: string, selected: string) =>
      `(() => { const e = document.activeElement; return e?.classList.contains('tree-input') && e.value === ${JSON.stringify(name)} && e.value.slice(e.selectionStart, e.selectionEnd) === ${JSON.stringify(selected)}; })()`;
    // With the open note in "archive", the keys create there.
    press("ctrl+n");
    await session.waitFor(box("Untitled.md", "Untitled"));
    press("ctrl+shift+n");
    await session.waitFor(box("New Folder", "New Folder"));
    press("Return");
    await session.waitFor(`!!${rowSelector("New Folder")}`);
    expect(statSync(join(project, "archive", "New Folder")).isDirectory()).toBe(true);

    await rightClick("archive");
    await menuItem("New Folder");
    await session.waitFor(box("New Folder", "New Folder"));
    press("ctrl+n");
    await session.waitFor(box("Untitled.md", "Untitled"));
    press("Return");
    await session.waitFor("document.title === 'Untitled.md — Tavro'");
    expect(existsSync(join(project, "archive", "Untitled.md"))).toBe(true);
    expect(existsSync(join(project, "archive", "New Folder.md"))).toBe(false);
  });

  it("shows the project window in light and dark", async () => {
    await session.keepScreenshot("project-light.png");
    await session.invoke("save_settings", {
      settings: { theme: "dark", developerMode: false, zoom: 1, textWidth: "narrow" },
    });
    await session.waitFor("document.documentElement.getAttribute('data-theme') === 'dark'");
    await session.keepScreenshot("project-dark.png");
    await session.invoke("save_settings", {
      settings: { theme: "system", developerMode: false, zoom: 1, textWidth: "narrow" },
    });
  });

  it("lists the folder in the recent projects after a restart, and opens it from there", async () => {
    await session.stop();
    const recents = JSON.parse(
      readFileSync(join(home, "config", "org.tavro.tavro", "recents.json"), "utf8"),
    );
    expect(recents[0]).toMatchObject({ path: project, name: "garden", isFile: false });
    session = await Session.start([], env());
    await session.waitFor("!!document.querySelector('.recent.first')");
    expect(
      await session.execute(
        "return document.querySelector('.recent.first .recent-name').textContent;",
      ),
    ).toBe("garden");
    await session.execute("document.querySelector('.recent.first').click();");
    await session.waitFor("document.querySelector('.sidebar-title')?.textContent === 'garden'");
  });
});
