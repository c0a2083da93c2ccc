// The project window's file tree in Chromium, on the built page with a
// scripted native side: dragging, hover-open, inline names and failures.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openPage, type PageUnderTest } from "./browser";
import { installScriptedShell } from "./scriptedShell";

declare global {
  interface Window {
    /** Runs the frames a test held back, and stops holding them. */
    __releaseFrames(): void;
  }
}

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

//   /p
//   ├── shut/      (deep.md)
//   ├── notes/     (a.b.md, inner/)
//   ├── taken.md
//   └── top.md
const entries = {
  "/p": null,
  "/p/shut": null,
  "/p/shut/deep.md": "deep\n",
  "/p/notes": null,
  "/p/notes/a.b.md": "# a.b\n",
  "/p/notes/inner": null,
  "/p/taken.md": "taken\n",
  "/p/top.md": "top\n",
};

async function openProject(failures?: Record<string, string>): Promise<Page> {
  current = await openPage({
    beforeLoad: (page) => installScriptedShell(page, { entries, pickFolder: "/p", failures }),
  });
  const { page } = current;
  await page.getByRole("button", { name: /Open folder as project…/ }).click();
  await page.locator(".sidebar .tree").waitFor();
  await page.locator(".cm-content").waitFor();
  // The first note's "Opening…" notice drops keys and takes the mouse until the note is drawn.
  await expect.poll(() => page.locator(".opening-scrim").count()).toBe(0);
  return page;
}

const row = (page: Page, name: string) =>
  page.locator(".tree-row", {
    has: page.locator(".tree-label", { hasText: new RegExp(`^${name}$`) }),
  });

async function centre(page: Page, name: string) {
  const box = (await row(page, name).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const renames = (page: Page) =>
  page.evaluate(() =>
    window.__scripted.calls.filter((c) => c.cmd === "rename_path").map((c) => c.args),
  );

const dropTargets = (page: Page) =>
  page
    .locator(".drop-target")
    .evaluateAll((els) => els.map((e) => e.getAttribute("data-drop-dir")));

describe("the file tree of a project", () => {
  it("opens the folder's first note and selects it; the other folders stay closed", async () => {
    const page = await openProject();
    expect(await page.locator(".sidebar-title").textContent()).toBe("p");
    expect(await page.locator(".tree-row.selected .tree-label").textContent()).toBe("a.b.md");
    expect(await row(page, "deep.md").count()).toBe(0);
    expect(await page.locator(".tab.active").textContent()).toContain("a.b.md");
    expect(current!.errors).toEqual([]);
  });

  it("a 4 px move is a click; a 5 px move drags and swallows the click", async () => {
    const page = await openProject();
    let at = await centre(page, "top.md");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + 4, at.y);
    await page.mouse.up();
    await expect
      .poll(() => page.locator(".tree-row.selected .tree-label").textContent())
      .toBe("top.md");

    at = await centre(page, "taken.md");
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + 3, at.y + 4);
    expect(await page.locator(".sidebar.is-dragging").count()).toBe(1);
    expect(await page.locator(".drag-ghost").textContent()).toBe("taken.md");
    await page.mouse.up();
    await page.waitForTimeout(100);
    expect(await page.locator(".tree-row.selected .tree-label").textContent()).toBe("top.md");
    expect(await page.locator(".drag-ghost").count()).toBe(0);
    expect(await renames(page)).toEqual([]);
  });

  it("refuses the item's own folder, itself and a folder inside it; drops into another folder", async () => {
    const page = await openProject();
    const drag = async (name: string, over: string[]) => {
      const from = await centre(page, name);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x, from.y + 6);
      const seen: Array<Array<string | null>> = [];
      for (const target of over) {
        const to = await centre(page, target);
        await page.mouse.move(to.x, to.y, { steps: 2 });
        seen.push(await dropTargets(page));
      }
      return seen;
    };
    // A note of the root over itself, another root note, the header: all its own folder.
    expect(await drag("top.md", ["top.md", "taken.md"])).toEqual([[], []]);
    const header = (await page.locator(".sidebar-header").boundingBox())!;
    await page.mouse.move(header.x + 20, header.y + header.height / 2, { steps: 2 });
    expect(await dropTargets(page)).toEqual([]);
    await page.mouse.up();
    // A note of "notes" over its own folder, then over a file of the root: the root.
    expect(await drag("a.b.md", ["notes", "top.md"])).toEqual([[], ["/p"]]);
    await page.mouse.up();
    await expect.poll(() => renames(page)).toEqual([{ from: "/p/notes/a.b.md", to: "/p/a.b.md" }]);
    await expect.poll(() => row(page, "a.b.md").getAttribute("title")).toBe("/p/a.b.md");

    // A folder over its own subfolder, then over another folder.
    expect(await drag("notes", ["inner", "shut"])).toEqual([[], ["/p/shut"]]);
    await page.mouse.up();
    await expect.poll(() => renames(page)).toHaveLength(2);
    expect((await renames(page))[1]).toEqual({ from: "/p/notes", to: "/p/shut/notes" });
  });

  it("holding a drag over a closed folder for 600 ms opens it; leaving earlier does not", async () => {
    const page = await openProject();
    const from = await centre(page, "top.md");
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y - 8);
    const shut = await centre(page, "shut");
    await page.mouse.move(shut.x, shut.y, { steps: 2 });
    await page.waitForTimeout(300);
    const taken = await centre(page, "inner");
    await page.mouse.move(taken.x, taken.y, { steps: 2 });
    await page.waitForTimeout(700);
    expect(await row(page, "deep.md").count()).toBe(0);
    await page.mouse.move(shut.x, shut.y, { steps: 2 });
    await page.waitForTimeout(750);
    expect(await row(page, "deep.md").count()).toBe(1);
    await page.mouse.move(5, 5);
    await page.mouse.up();
    expect(await renames(page)).toEqual([]);
  });

  it("creates a note inline with its stem selected; Escape then blur creates nothing", async () => {
    const page = await openProject();
    await page.getByTitle("New note (Ctrl+N)").click();
    const input = page.locator(".tree-input");
    expect(await input.inputValue()).toBe("Untitled.md");
    expect(
      await input.evaluate((e: HTMLInputElement) =>
        e.value.slice(e.selectionStart!, e.selectionEnd!),
      ),
    ).toBe("Untitled");
    await page.keyboard.press("Escape");
    await page.locator(".cm-content").click();
    expect(await input.count()).toBe(0);

    await page.getByTitle("New folder (Ctrl+Shift+N)").click();
    expect(
      await input.evaluate((e: HTMLInputElement) =>
        e.value.slice(e.selectionStart!, e.selectionEnd!),
      ),
    ).toBe("New Folder");
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 300);
    const created = await page.evaluate(() =>
      window.__scripted.calls.filter((c) => c.cmd.startsWith("create_")),
    );
    expect(created).toEqual([]);

    // Inside the selected note's folder, committed with Enter: the note opens.
    await page.getByTitle("New note (Ctrl+N)").click();
    await page.keyboard.type("plan");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator(".tab.active").textContent()).toContain("plan.md");
    expect(await page.locator(".tree-row.selected").getAttribute("title")).toBe("/p/notes/plan.md");
  });

  it("an open name box that changes kind shows and selects the new kind's name", async () => {
    const page = await openProject();
    const input = page.locator(".tree-input");
    const shown = () =>
      input.evaluate((e: HTMLInputElement) => [
        e.value,
        e.value.slice(e.selectionStart!, e.selectionEnd!),
        document.activeElement === e,
      ]);
    const created = () =>
      page.evaluate(() => window.__scripted.calls.filter((c) => c.cmd.startsWith("create_")));

    // A folder's box turned into a note's by the keys (the same key twice
    // in a row within 400 ms counts once, so each round starts differently).
    await page.keyboard.press("Control+Shift+N");
    expect(await shown()).toEqual(["New Folder", "New Folder", true]);
    await page.keyboard.press("Control+n");
    expect(await shown()).toEqual(["Untitled.md", "Untitled", true]);
    await page.keyboard.press("Enter");
    await expect
      .poll(created)
      .toEqual([{ cmd: "create_file", args: { path: "/p/notes/Untitled.md" } }]);

    // A note's box from the context menu turned into a folder's, once the
    // created note's "Opening…" notice, which takes the mouse, is gone.
    await expect.poll(() => page.locator(".opening-scrim").count()).toBe(0);
    await row(page, "notes").click({ button: "right" });
    await page.getByRole("menuitem", { name: "New Note" }).click();
    expect(await shown()).toEqual(["Untitled.md", "Untitled", true]);
    await page.keyboard.press("Control+Shift+N");
    expect(await shown()).toEqual(["New Folder", "New Folder", true]);
    await page.keyboard.press("Enter");
    await expect.poll(created).toHaveLength(2);
    expect((await created())[1]).toEqual({
      cmd: "create_dir",
      args: { path: "/p/notes/New Folder" },
    });
  });

  it("a note whose first frame comes after a name box opened keeps the box's keyboard", async () => {
    const page = await openProject();
    // The page's frames are held, as on a busy machine, from the click that
    // opens a note until its name box is open.
    await page.evaluate(() => {
      const held: FrameRequestCallback[] = [];
      const real = window.requestAnimationFrame;
      window.requestAnimationFrame = (run) => held.push(run);
      window.__releaseFrames = () => {
        window.requestAnimationFrame = real;
        for (const run of held.splice(0)) run(performance.now());
      };
    });
    const at = await centre(page, "top.md");
    await page.mouse.click(at.x, at.y);
    await expect.poll(() => page.locator(".tab.active").textContent()).toContain("top.md");
    // The note's "Opening…" notice takes the mouse until the note is drawn.
    await expect.poll(() => page.locator(".opening-scrim").count()).toBe(0);
    await page.mouse.click(at.x, at.y, { button: "right" });
    const rename = (await page.getByRole("menuitem", { name: "Rename" }).boundingBox())!;
    await page.mouse.click(rename.x + 5, rename.y + 5);
    const boxFocused = () =>
      page.evaluate(() => document.activeElement?.classList.contains("tree-input"));
    await expect.poll(boxFocused).toBe(true);
    await page.evaluate(() => window.__releaseFrames());
    expect(await boxFocused()).toBe(true);
    await page.keyboard.type("moved");
    await page.keyboard.press("Enter");
    await expect.poll(() => renames(page)).toEqual([{ from: "/p/top.md", to: "/p/moved.md" }]);
  });

  it("renames from the context menu with the stem selected; a taken name shows the native text", async () => {
    const page = await openProject();
    await row(page, "a.b.md").click({ button: "right" });
    const menu = page.getByRole("menu");
    expect(await menu.getByRole("menuitem").allTextContents()).toEqual([
      "New Note",
      "New Folder",
      "Rename",
      "Open Containing Folder",
    ]);
    await menu.getByRole("menuitem", { name: "Rename" }).click();
    const input = page.locator(".tree-input");
    expect(
      await input.evaluate((e: HTMLInputElement) =>
        e.value.slice(e.selectionStart!, e.selectionEnd!),
      ),
    ).toBe("a.b");
    await page.keyboard.type("../taken");
    await page.keyboard.press("Enter");
    await expect
      .poll(() => page.locator("[role='alert']").textContent())
      .toBe("Name can't contain slashes");

    await row(page, "a.b.md").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Rename" }).click();
    await page.keyboard.type("renamed");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator(".tab.active").textContent()).toContain("renamed.md");

    await row(page, "top.md").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Rename" }).click();
    await page.keyboard.type("taken");
    await page.locator(".cm-content").click();
    await expect
      .poll(() => page.locator("[role='alert']").textContent())
      .toBe("Could not rename top.md: taken.md already exists");
    expect(await row(page, "top.md").count()).toBe(1);
  });

  it("the context menu closes on Escape and on a click elsewhere", async () => {
    const page = await openProject();
    await page.locator(".tree").click({ button: "right", position: { x: 40, y: 300 } });
    expect(await page.getByRole("menuitem").allTextContents()).toEqual(["New Note", "New Folder"]);
    await page.keyboard.press("Escape");
    expect(await page.getByRole("menu").count()).toBe(0);
    await row(page, "top.md").click({ button: "right" });
    await page.mouse.click(600, 300);
    expect(await page.getByRole("menu").count()).toBe(0);
  });
});
