// Paths opened from outside and closing, on the real program: files on the
// command line, second launches handing theirs to the running copy, and the
// question before a window with unsaved notes closes.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { sleep, within } from "./wait";
import { programEnv, Session, tavroBinary } from "./webdriver";
import { keys, typeText, waitForWindow, waitForWindowGone, windowIds } from "./xdo";

const wmClose = resolve(__dirname, "../../build/wm_close");

/** Notes in a folder of their own, and the environment of one running copy. */
function workspace(...names: string[]) {
  const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
  for (const name of names) writeFileSync(join(dir, name), `# ${name}\n`);
  const env = {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_RUNTIME_DIR: mkdtempSync(join(tmpdir(), "tavro-runtime-")),
  };
  return { dir, env, path: (name: string) => join(dir, name) };
}

/** The title of every window's page, by WebDriver handle. */
async function titles(session: Session): Promise<Map<string, string>> {
  const out = new Map<string, string>();
  for (const handle of await session.command<string[]>("GET", "/window/handles")) {
    await session.command("POST", "/window", { handle });
    out.set(handle, await session.execute<string>("return document.title;"));
  }
  return out;
}

async function waitForTitles(session: Session, expected: string[], timeoutMs = 30000) {
  let seen: string[] = [];
  // A failing read (a window coming or going) counts as not yet.
  await within(
    async () => {
      seen = [...(await titles(session)).values()].sort();
      return JSON.stringify(seen) === JSON.stringify([...expected].sort());
    },
    timeoutMs,
    200,
  );
  expect(seen).toEqual([...expected].sort());
}

/** A second copy of the program started with these arguments: its exit status and time. */
/**
 * Runs a second copy and resolves with its exit code once it ends. A copy that
 * failed to hand its paths over would run on as a program of its own and never
 * end here; how fast a hand-over is is measured by `make bench`, not here.
 */
function secondLaunch(env: Record<string, string>, ...args: string[]) {
  const child = spawn(tavroBinary, args, { env: programEnv(env), stdio: "ignore" });
  return new Promise<{ code: number | null }>((r) => child.on("exit", (code) => r({ code })));
}

/** Switches to the window whose page has this title. */
async function switchTo(session: Session, title: string) {
  for (const [handle, t] of await titles(session))
    if (t === title) return session.command("POST", "/window", { handle });
  throw new Error(`no window titled ${title}`);
}

const question = (session: Session) =>
  session.execute<string | null>(
    "return document.querySelector('.modal-msg')?.textContent ?? null;",
  );

/** Clicks the dialog's button once the script has answered: the window, or the program, may end on it. */
async function answer(session: Session, label: string) {
  await session.execute(
    `const button = [...document.querySelectorAll(".modal button")].find(
       (b) => b.textContent === arguments[0]);
     setTimeout(() => button.click(), 300);
     return !!button;`,
    [label],
  );
}

/** Types into the note's editor once it holds the keyboard. */
async function edit(session: Session, name: string) {
  const win = await waitForWindow(`^${name} — Tavro$`);
  await switchTo(session, `${name} — Tavro`);
  await session.waitForEditorFocus();
  typeText(win, "x");
  return waitForWindow(`^• ${name} — Tavro$`);
}

describe("paths opened from outside", () => {
  it("opens command-line files, then hands second launches to the running copy", async () => {
    const w = workspace("a.md", "b.md", "c.md", "d.md", "e.md");
    const session = await Session.start([w.path("a.md"), w.path("b.md")], w.env);
    try {
      await session.waitFor("document.title === 'a.md — Tavro'", 30000);
      await waitForTitles(session, ["a.md — Tavro", "b.md — Tavro"]);

      const second = await secondLaunch(w.env, w.path("c.md"));
      expect(second.code).toBe(0);
      // Both windows show a note, so c.md gets a window of its own.
      await waitForTitles(session, ["a.md — Tavro", "b.md — Tavro", "c.md — Tavro"]);

      const quick = await Promise.all([
        secondLaunch(w.env, w.path("d.md")),
        secondLaunch(w.env, "-x", w.path("e.md")),
      ]);
      expect(quick.map((q) => q.code)).toEqual([0, 0]);
      await waitForTitles(session, [
        "a.md — Tavro",
        "b.md — Tavro",
        "c.md — Tavro",
        "d.md — Tavro",
        "e.md — Tavro",
      ]);

      // A note already open is shown where it is: no new window.
      expect((await secondLaunch(w.env, w.path("a.md"))).code).toBe(0);
      // No window must open for it: the running copy is given a moment to.
      await sleep(1000);
      expect((await titles(session)).size).toBe(5);
    } finally {
      await session.stop();
    }
  });
});

/** A running copy with a.md and b.md open, a window each, both edited. */
async function withTwoEditedNotes(
  body: (session: Session, path: (name: string) => string, a: string, b: string) => Promise<void>,
) {
  const w = workspace("a.md", "b.md");
  const session = await Session.start([w.path("a.md"), w.path("b.md")], w.env);
  try {
    await waitForTitles(session, ["a.md — Tavro", "b.md — Tavro"]);
    const a = await edit(session, "a.md");
    const b = await edit(session, "b.md");
    await body(session, w.path, a, b);
  } finally {
    await session.stop();
  }
}

describe("closing with unsaved notes", () => {
  it("asks before a window closes: Cancel keeps it, Save writes, Don't Save lets go", () =>
    withTwoEditedNotes(async (session, path, a, b) => {
      execFileSync(wmClose, [a]);
      await switchTo(session, "• a.md — Tavro");
      await session.waitFor("!!document.querySelector('.modal-msg')");
      expect(await question(session)).toBe(
        "You have unsaved changes in a.md. Save before closing?",
      );
      await answer(session, "Cancel");
      // The window must not close: it is given a moment to.
      await sleep(500);
      expect(windowIds("^• a.md — Tavro$")).toEqual([a]);
      expect(await question(session)).toBeNull();

      execFileSync(wmClose, [a]);
      await session.waitFor("!!document.querySelector('.modal-msg')");
      await answer(session, "Save");
      expect(await waitForWindowGone(a)).toBe(true);
      expect(readFileSync(path("a.md"), "utf8")).toContain("x");

      execFileSync(wmClose, [b]);
      await switchTo(session, "• b.md — Tavro");
      await session.waitFor("!!document.querySelector('.modal-msg')");
      await answer(session, "Don't Save");
      expect(await waitForWindowGone(b)).toBe(true);
      expect(readFileSync(path("b.md"), "utf8")).toBe("# b.md\n");
    }));

  it("File › Exit asks in each window with unsaved notes", () =>
    withTwoEditedNotes(async (session, _path, a, b) => {
      keys(a, "F10", "Up", "Return");
      for (const name of ["a.md", "b.md"]) {
        await switchTo(session, `• ${name} — Tavro`);
        await session.waitFor("!!document.querySelector('.modal-msg')");
        expect(await question(session)).toBe(
          `You have unsaved changes in ${name}. Save before closing?`,
        );
      }
      await answer(session, "Don't Save");
      await switchTo(session, "• a.md — Tavro");
      await answer(session, "Don't Save");
      expect(await waitForWindowGone(a)).toBe(true);
      expect(await waitForWindowGone(b)).toBe(true);
    }));
});
