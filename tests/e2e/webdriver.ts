// A small WebDriver client for driving the real program through
// WebKitWebDriver: one session per program start.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { waitFor, within } from "./wait";

export const tavroBinary = resolve(__dirname, "../../build/tavro");

/**
 * Where a picture or file kept for looking at after the run goes:
 * test-results/e2e/<name> in the checkout (ignored by git), which outlives
 * the run's temporary folder.
 */
export function keptPath(name: string): string {
  const dir = resolve(__dirname, "../../test-results/e2e");
  mkdirSync(dir, { recursive: true });
  return join(dir, name);
}

// The environment of one program under test: a runtime folder of its own
// (private, as the program requires), so that it never hands its arguments
// to another copy running on this machine; `extra` may name another.
export function programEnv(extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  const runtime = mkdtempSync(join(tmpdir(), "tavro-runtime-"));
  return { ...process.env, XDG_RUNTIME_DIR: runtime, ...extra };
}

/** A new home folder for one program under test, its configuration inside it. */
export function freshHome(): { dir: string; env: Record<string, string> } {
  const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
  return { dir, env: { HOME: dir, XDG_CONFIG_HOME: join(dir, "config") } };
}

async function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => ok(port));
    });
  });
}

/** The processes whose parent is `pid`. */
function childrenOf(pid: number | undefined): number[] {
  const out: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid)
        out.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

/** Whether the process still runs (not ended, and not just waiting to be reaped). */
function running(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

/** Whether a window of the process is still on the display. */
function hasWindows(pid: number): boolean {
  try {
    return (
      execFileSync("xdotool", ["search", "--pid", String(pid)], { encoding: "utf8" }).trim() !== ""
    );
  } catch {
    return false;
  }
}

export class Session {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly output: { stdout: string; stderr: string },
    private readonly binary: string,
  ) {}

  // The driver's process id: the program runs as its child.
  get driverPid(): number | undefined {
    return this.driver.pid;
  }

  /** The program started in a fresh home folder, with that folder. */
  static async inFreshHome(args: string[] = []): Promise<{ session: Session; dir: string }> {
    const home = freshHome();
    return { session: await Session.start(args, home.env), dir: home.dir };
  }

  /**
   * `cwd` is the program's working folder (the driver's, which it inherits);
   * `binary` the program to start.
   */
  static async start(
    args: string[] = [],
    env: Record<string, string> = {},
    cwd?: string,
    binary: string = tavroBinary,
  ): Promise<Session> {
    const port = await freePort();
    const output = { stdout: "", stderr: "" };
    const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      stdio: ["ignore", "pipe", "pipe"],
      env: programEnv(env),
      cwd,
    });
    driver.stdout?.on("data", (d) => (output.stdout += String(d)));
    driver.stderr?.on("data", (d) => (output.stderr += String(d)));
    const root = `http://127.0.0.1:${port}`;
    await waitFor(
      async () => (await fetch(`${root}/status`)).ok,
      "WebKitWebDriver to listen",
      10000,
    );
    const created = await fetch(`${root}/session`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
          },
        },
      }),
    });
    const body = (await created.json()) as { value: { sessionId?: string; message?: string } };
    if (!body.value.sessionId) {
      driver.kill();
      throw new Error(`no session: ${body.value.message ?? JSON.stringify(body)}`);
    }
    const session = new Session(driver, `${root}/session/${body.value.sessionId}`, output, binary);
    await session.waitFor("document.readyState === 'complete' && !!window.__TAVRO_SHELL__");
    return session;
  }

  async command<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await response.json()) as { value: T & { error?: string; message?: string } };
    if (!response.ok) throw new Error(`${path}: ${json.value.error} ${json.value.message}`);
    return json.value;
  }

  // Runs a function body in the page; its arguments are `arguments[0..]`.
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>("POST", "/execute/sync", { script, args });
  }

  // Runs a function body that ends by calling the last argument with its
  // result (WebDriver's asynchronous script).
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>("POST", "/execute/async", { script, args });
  }

  // The answer of a page command: {ok, value} or {ok: false, error}.
  invoke(
    cmd: string,
    args: unknown = {},
  ): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TAVRO_SHELL__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error }));`,
      [cmd, args],
    );
  }

  // Waits until the expression is true in the page (a failing script, as
  // between loads, counts as not yet).
  async waitFor(expression: string, timeoutMs = 15000): Promise<void> {
    await waitFor(() => this.execute<boolean>(`return !!(${expression});`), expression, timeoutMs);
  }

  // Waits until the note's editor holds the keyboard focus. The editor is a
  // module of its own that may arrive after the title shows the note, and
  // keys typed before it has the focus go nowhere.
  // The editor holds the keyboard and the note's "Opening…" notice, which
  // drops every key, is gone: keys sent now reach the note.
  waitForEditorFocus(timeoutMs = 30000): Promise<void> {
    return this.waitFor(
      "document.activeElement === document.querySelector('.cm-content') && !document.querySelector('.opening-scrim')",
      timeoutMs,
    );
  }

  // Whether the expression turns true within the time: for a test that
  // repeats a gesture when its outcome does not show.
  seen(expression: string, timeoutMs = 15000): Promise<boolean> {
    return this.waitFor(expression, timeoutMs).then(
      () => true,
      () => false,
    );
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
  }

  // Once the page has painted what it shows now (two animation frames later),
  // its picture is kept under `name` for looking at after the run.
  async keepScreenshot(name: string): Promise<void> {
    await this.executeAsync(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));",
    );
    const path = keptPath(name);
    writeFileSync(path, await this.screenshot());
    console.log(`screenshot: ${path}`);
  }

  /**
   * Ends the session and its program. The driver ends the program itself
   * unless it is stopped first, so the program started for this session is
   * ended by its id if it outlives the driver: a program left over would
   * keep its windows on the display the next test uses.
   */
  async stop(): Promise<void> {
    const programs = childrenOf(this.driver.pid).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, "utf8").startsWith(this.binary);
      } catch {
        return false;
      }
    });
    try {
      await fetch(this.base, { method: "DELETE" });
    } catch {
      // the program may already be gone
    }
    this.driver.kill();
    await within(() => this.driver.exitCode !== null || this.driver.signalCode !== null, 2000, 50);
    for (const pid of programs) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // already gone
      }
    }
    // Its windows leave the display once the process has ended and the
    // display has seen it go.
    await within(() => !programs.some(running), 5000, 50);
    await within(() => !programs.some(hasWindows), 5000, 50);
  }
}
