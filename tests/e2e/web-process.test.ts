// A window whose web process ends unexpectedly loads its page again, at the
// same address, and says so on standard error. The WebDriver session ends
// with the page it drove, so what follows is watched from outside: the
// window's title, which the page sets through a command when it starts.
// First, the web process is checked to be started painting on the CPU.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor } from "./wait";
import { Session } from "./webdriver";

// The processes below pid with this name (as /proc shows it: 15 bytes at most).
function descendants(pid: number, name: string): number[] {
  const children = new Map<number, number[]>();
  const names = new Map<number, string>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const parent = Number(stat.slice(close + 2).split(" ")[1]);
      names.set(Number(entry), stat.slice(stat.indexOf("(") + 1, close));
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const out: number[] = [];
  const walk = (p: number) => {
    for (const child of children.get(p) ?? []) {
      if (names.get(child) === name.slice(0, 15)) out.push(child);
      walk(child);
    }
  };
  walk(pid);
  return out;
}

// The titles of the visible windows of one process.
function titlesOf(pid: number): string[] {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], {
      encoding: "utf8",
    })
      .split("\n")
      .filter(Boolean)
      .map((id) => execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).trim());
  } catch {
    return [];
  }
}

async function waitForTitle(pid: number, title: RegExp, timeoutMs = 15000): Promise<void> {
  await waitFor(
    () => titlesOf(pid).some((t) => title.test(t)),
    `a window of ${pid} titled ${title}`,
    timeoutMs,
  ).catch((error) => {
    throw new Error(`${String(error)}; its windows: ${titlesOf(pid)}`);
  });
}

describe("a window whose web process ends", () => {
  let session: Session;
  let program: number[] = [];
  beforeAll(async () => {
    session = await Session.start();
    program = descendants(session.driverPid!, "tavro");
  });
  afterAll(async () => {
    await session?.stop();
    for (const pid of program) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // already ended with its driver
      }
    }
  });

  it("paints on the CPU: its web process is started with WebKit's CPU painting set", () => {
    const web = descendants(program[0], "WebKitWebProcess");
    expect(web).toHaveLength(1);
    const environment = readFileSync(`/proc/${web[0]}/environ`, "utf8").split("\0");
    expect(environment).toContain("WEBKIT_SKIA_ENABLE_CPU_RENDERING=1");
  });

  it("loads its page again with its start-up query, and the page's commands are served", async () => {
    expect(program).toHaveLength(1);
    await session.execute("location.href = 'tavro://localhost/index.html?settings=1';");
    // Once its start-up query shows the settings dialog, the page has started
    // and set its own title: the title set below is not overwritten.
    await session.waitFor(
      "location.search === '?settings=1' && document.readyState === 'complete' && !!window.__TAVRO_SHELL__ && !!document.querySelector('.modal.settings')",
    );
    await session.invoke("shell:window_set_title", { title: "before the end" });
    await waitForTitle(program[0], /^before the end$/);

    const web = descendants(program[0], "WebKitWebProcess");
    expect(web).toHaveLength(1);
    process.kill(web[0], "SIGKILL");

    // The page, loaded again, names its window through a command.
    await waitForTitle(program[0], /Tavro$/, 30000);
    expect(titlesOf(program[0])).toHaveLength(1);
    expect(descendants(program[0], "WebKitWebProcess")).toHaveLength(1);
    expect(session.output.stderr).toContain(
      "the page of window `main` crashed; loading tavro://localhost/index.html?settings=1 again\n",
    );
  });
});
