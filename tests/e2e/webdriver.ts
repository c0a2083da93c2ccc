// A small WebDriver client for driving the real program through
// WebKitWebDriver: one session per program start.
import { spawn, type ChildProcess } from "node:child_process";
import { createServer } from "node:net";
import { resolve } from "node:path";

export const tavroBinary = resolve(__dirname, "../../build/tavro");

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

async function sleep(ms: number) {
  await new Promise((r) => setTimeout(r, ms));
}

export class Session {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly output: { stdout: string; stderr: string },
  ) {}

  // The driver's process id: the program runs as its child.
  get driverPid(): number | undefined {
    return this.driver.pid;
  }

  static async start(args: string[] = [], env: Record<string, string> = {}): Promise<Session> {
    const port = await freePort();
    const output = { stdout: "", stderr: "" };
    const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, ...env },
    });
    driver.stdout?.on("data", (d) => (output.stdout += String(d)));
    driver.stderr?.on("data", (d) => (output.stderr += String(d)));
    const root = `http://127.0.0.1:${port}`;
    for (let i = 0; ; i++) {
      try {
        const status = await fetch(`${root}/status`);
        if (status.ok) break;
      } catch {
        // not listening yet
      }
      if (i > 100) throw new Error("WebKitWebDriver did not start");
      await sleep(100);
    }
    const created = await fetch(`${root}/session`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary: tavroBinary, args: ["--automation", ...args] },
          },
        },
      }),
    });
    const body = (await created.json()) as { value: { sessionId?: string; message?: string } };
    if (!body.value.sessionId) {
      driver.kill();
      throw new Error(`no session: ${body.value.message ?? JSON.stringify(body)}`);
    }
    const session = new Session(driver, `${root}/session/${body.value.sessionId}`, output);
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

  async waitFor(expression: string, timeoutMs = 15000): Promise<void> {
    const end = Date.now() + timeoutMs;
    for (;;) {
      try {
        if (await this.execute<boolean>(`return !!(${expression});`)) return;
      } catch {
        // the page may be between loads
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
      await sleep(100);
    }
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
  }

  async stop(): Promise<void> {
    try {
      await fetch(this.base, { method: "DELETE" });
    } catch {
      // the program may already be gone
    }
    this.driver.kill();
  }
}
