// Updates on the real program, built against a local HTTPS server and a test
// key (make native-update): Help › Check for Updates… shows the newer
// release; Install downloads it with its progress and installs it over the
// executable; Restart closes the window and starts the new executable. A
// tampered package is refused and leaves the executable as it was.
import { execFileSync } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createServer, type Server } from "node:https";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { sleep, waitFor } from "./wait";
import { Session } from "./webdriver";
import { keys, typeText, waitForWindow, waitForWindowGone, windowIds } from "./xdo";

const updateBuild = resolve(__dirname, "../..", process.env.TAVRO_UPDATE_BUILD ?? "build-update");
const fixtures = join(updateBuild, "update-fixtures");
const built = join(updateBuild, "tavro");

/** The new "executable": it writes the arguments it was started with, a line each. */
function newProgram(): Buffer {
  const script = '#!/bin/sh\nprintf \'%s\\n\' "$@" > "$TAVRO_E2E_MARKER"\nexit 0\n';
  // Padded to 2 MiB, so that it arrives in several chunks.
  return Buffer.concat([Buffer.from(script), Buffer.alloc(2 << 20, "#"), Buffer.from("\n")]);
}

function sign(bytes: Buffer, dir: string): string {
  const file = join(dir, "package");
  writeFileSync(file, bytes);
  execFileSync(
    "minisign",
    [
      "-S",
      "-s",
      join(fixtures, "minisign.key"),
      "-t",
      "release",
      "-x",
      `${file}.minisig`,
      "-m",
      file,
    ],
    { stdio: "ignore" },
  );
  return readFileSync(`${file}.minisig`, "utf8");
}

describe("updates", () => {
  const work = mkdtempSync(join(tmpdir(), "tavro-e2e-update-"));
  const good = newProgram();
  const signature = sign(good, work);
  let served = good;
  const requests: string[] = [];
  let server: Server;

  beforeAll(async () => {
    server = createServer(
      {
        key: readFileSync(join(fixtures, "server.key")),
        cert: readFileSync(join(fixtures, "server.pem")),
      },
      async (req, res) => {
        requests.push(req.url ?? "");
        if (req.url?.startsWith("/linux/x86_64/")) {
          res.writeHead(200, { "content-type": "application/json" });
          res.end(
            JSON.stringify({
              version: "9.9.9",
              notes: "Faster notes.",
              pub_date: "2026-12-01T00:00:00Z",
              platforms: {
                "linux-x86_64": { url: `https://127.0.0.1:${port}/package`, signature },
              },
            }),
          );
        } else if (req.url === "/package") {
          const body = served;
          res.writeHead(200, {
            "content-type": "application/octet-stream",
            "content-length": body.length,
          });
          for (let at = 0; at < body.length; at += 256 << 10) {
            res.write(body.subarray(at, at + (256 << 10)));
            // Paced, so that the download shows its progress in steps.
            await sleep(40);
          }
          res.end();
        } else {
          res.writeHead(404);
          res.end();
        }
      },
    );
    await new Promise<void>((ok) => server.listen(port, "127.0.0.1", ok));
  });
  afterAll(async () => {
    await new Promise((r) => server?.close(r));
  });
  const port = Number(readFileSync(join(fixtures, "port"), "utf8"));

  /** A copy of the built program in a folder of its own, and a fresh configuration. */
  function install(name: string, checkedToday: boolean) {
    const home = join(work, name);
    const app = join(home, "app");
    mkdirSync(app, { recursive: true });
    const executable = join(app, "tavro");
    copyFileSync(built, executable);
    const config = join(home, "config", "org.tavro.tavro");
    mkdirSync(config, { recursive: true });
    // A check already made today: no silent check in this run.
    if (checkedToday)
      writeFileSync(join(config, "last-update-check"), String(Math.floor(Date.now() / 1000)));
    const env = {
      HOME: home,
      XDG_CONFIG_HOME: join(home, "config"),
      TAVRO_E2E_MARKER: join(home, "started"),
    };
    return { executable, env, marker: env.TAVRO_E2E_MARKER };
  }

  // Every text the update notice shows, in order.
  const watchNotice = (session: Session) =>
    session.execute(`
      window.__notices = [];
      const note = () => {
        const box = document.querySelector('.update-toast[role="status"]');
        const text = box ? box.innerText.trim() : "";
        if (window.__notices[window.__notices.length - 1] !== text) window.__notices.push(text);
      };
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
      note();`);
  const notices = (session: Session) => session.execute<string[]>("return window.__notices;");
  // Clicks the button with this label inside `within` once the script's
  // answer is on its way: Restart, or an answer to the question, may close
  // the window the script runs in.
  const click = (session: Session, within: string, label: string) =>
    session.execute(
      `const button = [...document.querySelectorAll(arguments[0] + ' button')].find((b) => b.textContent === arguments[1]);
       setTimeout(() => button.click(), 200);`,
      [within, label],
    );
  const press = (session: Session, label: string) => click(session, ".update-toast", label);
  const choose = (session: Session, label: string) => click(session, '[role="dialog"]', label);
  const dialogShown = "!!document.querySelector('[role=\"dialog\"]')";
  const titleIs = (text: string) =>
    `document.querySelector('.update-toast-title')?.textContent === ${JSON.stringify(text)}`;

  it("checks from the Help menu, installs with progress, and restarts into the new executable once the unsaved note is answered", async () => {
    served = good;
    requests.length = 0;
    const { executable, env, marker } = install("good", true);
    // A note with an unsaved edit: Restart asks about it before the window closes.
    const note = join(env.HOME, "n.md");
    writeFileSync(note, "# n\n");
    const session = await Session.start([note], env, undefined, executable);
    try {
      const opened = await waitForWindow("^n.md — Tavro$");
      await session.waitForEditorFocus();
      typeText(opened, "x");
      const win = await waitForWindow("^• n.md — Tavro$");
      await watchNotice(session);
      keys(win, "F10", "Right", "Right", "Right", "Down", "Return");
      await session.waitFor(titleIs("Tavro 9.9.9 is available"), 30000);
      expect(requests).toEqual(["/linux/x86_64/0.8.0"]);
      expect(
        await session.execute("return document.querySelector('.update-toast-msg').textContent;"),
      ).toBe("Faster notes.");

      await press(session, "Install");
      await session.waitFor(titleIs("Tavro 9.9.9 is installed"), 30000);
      const seen = await notices(session);
      const percents = seen
        .filter((t) => t.startsWith("Downloading update…"))
        .map((t) => t.replace("Downloading update…", "").trim())
        .filter(Boolean);
      expect(percents.length).toBeGreaterThan(1);
      expect(percents.at(-1)).toBe("100%");
      expect(percents.map((p) => Number.parseInt(p))).toEqual(
        [...percents.map((p) => Number.parseInt(p))].sort((a, b) => a - b),
      );
      expect(readFileSync(executable).equals(good)).toBe(true);
      expect(statSync(executable).mode & 0o777).toBe(0o755);
      expect(requests.filter((r) => r === "/package")).toHaveLength(1);

      // Cancel keeps the window and calls the restart off; asked again, Don't
      // Save lets the window close and the new executable start.
      await press(session, "Restart");
      await session.waitFor(dialogShown, 20000);
      await choose(session, "Cancel");
      await session.waitFor(`!(${dialogShown})`);
      // The window must not close, nor the new executable start: they are
      // given a moment to.
      await sleep(500);
      expect(windowIds("^• n.md — Tavro$")).toContain(win);
      expect(existsSync(marker)).toBe(false);
      expect(
        await session.execute("return document.querySelector('.update-toast-title').textContent;"),
      ).toBe("Tavro 9.9.9 is installed");
      await press(session, "Restart");
      await session.waitFor(dialogShown, 20000);
      await choose(session, "Don't Save");
      expect(await waitForWindowGone(win, 20000)).toBe(true);
      await waitFor(() => existsSync(marker), "the new executable to start", 20000);
      expect(readFileSync(marker, "utf8").split("\n")).toContain("--automation");
    } finally {
      await session.stop();
    }
  });

  it("checks by itself in the window that won the day's claim; a tampered package changes nothing", async () => {
    served = Buffer.from(good);
    served[served.length - 10] ^= 1;
    requests.length = 0;
    const { executable, env, marker } = install("tampered", false);
    const session = await Session.start([], env, undefined, executable);
    try {
      await waitForWindow("^Tavro$");
      await session.waitFor(titleIs("Tavro 9.9.9 is available"), 30000);
      await press(session, "Install");
      await session.waitFor(titleIs("Update failed"), 30000);
      expect(
        await session.execute("return document.querySelector('.update-toast-msg').textContent;"),
      ).toBe("The signature verification failed");
      expect(readFileSync(executable).equals(readFileSync(built))).toBe(true);
      expect(existsSync(marker)).toBe(false);
    } finally {
      await session.stop();
    }
  });
});
