// The settings on the real program, in two windows: the zoom keys, the theme
// chosen in one window's dialog, and Tavro made the default app for Markdown
// through the real xdg-mime, all inside a temporary home. The program runs
// from a copy at a path holding a blank and a quote, which the desktop entry
// must carry.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor } from "./wait";
import { Session, tavroBinary } from "./webdriver";
import { keys, waitForWindow } from "./xdo";

const entryExec = resolve(__dirname, "../../build/desktop_entry_exec");

describe("page settings in two windows", () => {
  let session: Session;
  let env: Record<string, string>;
  let home: string;
  let program: string;
  let win: string;
  let handles: string[];

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    env = {
      HOME: home,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_DATA_HOME: join(home, "data"),
    };
    const folder = join(home, 'Tavro "copy" here');
    mkdirSync(folder);
    program = join(folder, "tavro");
    copyFileSync(tavroBinary, program);
    execFileSync("chmod", ["755", program]);
    session = await Session.start([], env, undefined, program);
    win = await waitForWindow("^Tavro$");
    await session.invoke("open_new_window", { query: "" });
    await waitFor(async () => {
      handles = await session.command<string[]>("GET", "/window/handles");
      return handles.length === 2;
    }, "the second window");
    expect(handles).toHaveLength(2);
    for (const handle of handles) {
      await session.command("POST", "/window", { handle });
      await session.waitFor(
        "document.readyState === 'complete' && !!document.querySelector('.app')",
      );
    }
  });
  afterAll(async () => {
    await session?.stop();
  });

  const inWindow = (handle: string) => session.command("POST", "/window", { handle });
  const widths = async () => {
    const out: number[] = [];
    for (const handle of handles) {
      await inWindow(handle);
      out.push(await session.execute<number>("return window.innerWidth;"));
    }
    return out;
  };
  const waitEveryWindow = async (expression: string) => {
    for (const handle of handles) {
      await inWindow(handle);
      await session.waitFor(expression);
    }
  };
  const storedZoom = () =>
    JSON.parse(readFileSync(join(home, "config", "org.tavro.tavro", "settings.json"), "utf8"))
      .zoom as number;

  it("Ctrl+= twice zooms every window to 1.25, and settings.json holds it", async () => {
    const before = await widths();
    expect(before[0]).toBeGreaterThan(0);
    keys(win, "ctrl+equal");
    await waitEveryWindow(`Math.abs(window.innerWidth - ${before[0]} / 1.1) <= 1`);
    keys(win, "ctrl+equal");
    await waitEveryWindow(`Math.abs(window.innerWidth - ${before[0]} / 1.25) <= 1`);
    expect(storedZoom()).toBe(1.25);
    expect(
      readFileSync(join(home, "config", "org.tavro.tavro", "settings.json"), "utf8"),
    ).toContain('"zoom": 1.25,');
    keys(win, "ctrl+0");
    await waitEveryWindow(`window.innerWidth === ${before[0]}`);
    expect(storedZoom()).toBe(1);
  });

  let dialogWindow: string;
  let otherWindow: string;

  it("the theme chosen in one window's dialog reaches the other window", async () => {
    keys(win, "ctrl+comma");
    await waitFor(async () => {
      for (const handle of handles) {
        await inWindow(handle);
        if (await session.execute<boolean>("return !!document.querySelector('.modal.settings');"))
          dialogWindow = handle;
      }
      return dialogWindow;
    }, "the settings dialog in a window");
    expect(dialogWindow).toBeDefined();
    otherWindow = handles.find((h) => h !== dialogWindow)!;
    for (const [label, theme] of [
      ["Dark", "dark"],
      ["Light", "light"],
    ]) {
      await inWindow(dialogWindow);
      await session.execute(
        `[...document.querySelectorAll('.segment')].find((b) => b.textContent === arguments[0]).click();`,
        [label],
      );
      await session.waitFor(`document.documentElement.dataset.theme === '${theme}'`);
      await session.waitFor(`document.querySelector('.segment.on')?.textContent === '${label}'`);
      // The picture shows the whole dialog: the row's status arrived and,
      // in the dark one, developer mode's status block.
      await session.waitFor("document.querySelectorAll('.settings-row').length === 2");
      if (theme === "dark") {
        await session.execute("document.querySelector('.pi-btn').click();");
        await session.waitFor("!!document.querySelector('.pi-status')");
      }
      await session.keepScreenshot(`settings-${theme}.png`);
      if (theme === "dark") {
        await session.execute("document.querySelector('.pi-btn').click();");
        await session.waitFor("!document.querySelector('.pi-status')");
      }
      await inWindow(otherWindow);
      await session.waitFor(`document.documentElement.dataset.theme === '${theme}'`);
    }
    await inWindow(dialogWindow);
    await session.execute("document.querySelector('.segment').click();");
    await waitEveryWindow(
      "document.documentElement.dataset.theme === (matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light')",
    );
  });

  it("Make Default writes the desktop entry and xdg-mime then names it", async () => {
    await inWindow(dialogWindow);
    const row = () =>
      session.execute<{ hint: string; button: string; disabled: boolean }>(`
        const row = document.querySelectorAll('.settings-row')[1];
        const button = row.querySelector('.btn');
        return { hint: row.querySelector('.settings-hint').textContent,
                 button: button.textContent, disabled: button.disabled };`);
    await session.waitFor("document.querySelectorAll('.settings-row').length === 2");
    expect(await row()).toEqual({
      hint: "Open .md files in Tavro from the file manager.",
      button: "Make Default",
      disabled: false,
    });
    await session.execute(
      "document.querySelectorAll('.settings-row')[1].querySelector('.btn').click();",
    );
    await session.waitFor(
      "document.querySelectorAll('.settings-row')[1]?.querySelector('.btn').textContent === 'Default app'",
    );
    expect(await row()).toEqual({
      hint: "Tavro opens Markdown files.",
      button: "Default app",
      disabled: true,
    });

    const entry = join(home, "data", "applications", "org.tavro.tavro.desktop");
    expect(readFileSync(entry, "utf8")).toContain("MimeType=text/markdown;text/x-markdown;\n");
    expect(execFileSync(entryExec, [entry], { encoding: "utf8" })).toBe(program);
    const query = execFileSync("xdg-mime", ["query", "default", "text/markdown"], {
      encoding: "utf8",
      env: { ...process.env, ...env },
    });
    expect(query.trim()).toBe("org.tavro.tavro.desktop");

    keys(win, "Escape");
    await inWindow(dialogWindow);
    await session.waitFor("!document.querySelector('.modal.settings')");
  });
});
