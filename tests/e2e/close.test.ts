// The window's close button on the real program: a page that intercepts the
// request decides, a page that does not is closed at once.
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { freshHome, programEnv, Session, tavroBinary } from "./webdriver";
import { sleep, waitFor } from "./wait";
import { typeText, waitForWindow, windowIds } from "./xdo";

const wmClose = resolve(__dirname, "../../build/wm_close");
const pressCloseButton = (win: string) => execFileSync(wmClose, [win]);

describe("closing a window", () => {
  it("asks an intercepting page, which keeps the window until it destroys it", async () => {
    // A note with an unsaved edit: the page's own close flow asks and keeps
    // the window, so the request reaches the listener below each time.
    const home = freshHome().env;
    writeFileSync(join(home.HOME, "n.md"), "# n\n");
    const session = await Session.start([join(home.HOME, "n.md")], home);
    try {
      const opened = await waitForWindow("^n.md — Tavro$");
      await session.waitForEditorFocus();
      typeText(opened, "x");
      const win = await waitForWindow("^• n.md — Tavro$");
      await session.executeAsync(`
        const done = arguments[0];
        const shell = window.__TAVRO_SHELL__;
        window.__asked = 0;
        shell.listen("tavro://close-requested", () => {
          window.__asked += 1;
          // The second request is answered by destroying the window from
          // within the handler.
          if (window.__asked === 2) shell.invoke("shell:window_destroy");
        }).then(() => done(true));`);
      pressCloseButton(win);
      await session.waitFor("window.__asked === 1");
      // The window must not close on the first request: it is given a moment to.
      await sleep(300);
      expect(windowIds("^• n.md — Tavro$")).toContain(win);
      pressCloseButton(win);
      await waitFor(
        () => !windowIds("^• n.md — Tavro$").includes(win),
        "the window to close",
        10000,
      );
      expect(windowIds("^• n.md — Tavro$")).not.toContain(win);
    } finally {
      await session.stop();
    }
  });

  it("closes a window whose page does not intercept, and the program ends with status 0", async () => {
    // A clean note: its title shows once the page has started and read it.
    const home = freshHome().env;
    writeFileSync(join(home.HOME, "n.md"), "# n\n");
    const child = spawn(tavroBinary, [join(home.HOME, "n.md")], {
      env: programEnv(home),
      stdio: ["ignore", "ignore", "inherit"],
    });
    const exited = new Promise<number | null>((r) => child.on("exit", (code) => r(code)));
    const win = await waitForWindow("^n.md — Tavro$");
    pressCloseButton(win);
    expect(await exited).toBe(0);
  });
});
