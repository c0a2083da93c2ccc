// Settings and the application menu on the real program: accelerators reach
// the page as "menu", a saved developer mode adds the Develop menu, every
// window hears "settings-changed", and the zoom is applied natively.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Session } from "./webdriver";
import { keys, waitForWindow } from "./xdo";

describe("settings and menu", () => {
  let session: Session;
  let win: string;
  beforeAll(async () => {
    ({ session } = await Session.inFreshHome());
    win = await waitForWindow("^Tavro$");
    await session.executeAsync(`
      const done = arguments[0];
      window.__heard = [];
      const shell = window.__TAVRO_SHELL__;
      Promise.all([
        shell.listen("menu", (e) => window.__heard.push(["menu", e.payload])),
        shell.listen("settings-changed", (e) => window.__heard.push(["settings-changed", e.payload])),
      ]).then(() => done(true));`);
  });
  afterAll(async () => {
    await session?.stop();
  });

  const heard = () => session.execute<[string, unknown][]>("return window.__heard.splice(0);");

  it("Ctrl+S that the page leaves alone runs the menu's accelerator: the page hears save", async () => {
    // The page's own key handler is kept from the key, whose default is not
    // prevented: the web view hands it back and the accelerator runs.
    await session.execute(
      `window.__leave = (e) => e.stopImmediatePropagation();
       window.addEventListener("keydown", window.__leave, true);`,
    );
    keys(win, "ctrl+s");
    await session.waitFor("window.__heard.length > 0");
    await session.execute(`window.removeEventListener("keydown", window.__leave, true);`);
    expect(await heard()).toEqual([["menu", "save"]]);
  });

  it("a saved developer mode puts Develop between View and Help", async () => {
    // Without developer mode the fourth menu is Help: its first item is sent.
    keys(win, "F10", "Right", "Right", "Right", "Down", "Return");
    await session.waitFor("window.__heard.length > 0");
    expect(await heard()).toEqual([["menu", "check_updates"]]);

    const record = { theme: "system", developerMode: true, zoom: 1.0, textWidth: "narrow" };
    expect(await session.invoke("save_settings", { settings: record })).toEqual({
      ok: true,
      value: null,
    });
    // The event and the command's answer travel separately: either may come first.
    await session.waitFor("window.__heard.length > 0");
    expect(await heard()).toEqual([["settings-changed", record]]);

    // Now the fourth menu is Develop: its first item resizes the window.
    keys(win, "F10", "Right", "Right", "Right", "Down", "Return");
    await session.waitFor("window.innerWidth === 1000 && window.innerHeight === 640");
    expect(await heard()).toEqual([]);
  });

  it("a zoom of 2 halves the page's CSS viewport", async () => {
    const before = await session.execute<number>("return window.innerWidth;");
    const record = { theme: "system", developerMode: true, zoom: 2, textWidth: "narrow" };
    await session.invoke("save_settings", { settings: record });
    await session.waitFor(`window.innerWidth === ${before / 2}`);
    expect(await session.invoke("load_settings")).toEqual({
      ok: true,
      value: { ...record, zoom: 2.0 },
    });
  });
});
