// Programs as the benchmarks measure them: peak memory is the PSS of a
// process and of every process it started (the web view's own processes
// included), sampled every 20 ms while it runs; start-up is the time from
// exec to the first line the program writes to descriptor 3 (its page's
// first command).
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function childrenByParent() {
  const byParent = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(name));
    } catch {
      // the process ended meanwhile
    }
  }
  return byParent;
}

/** The PSS of `root` and all its descendants, in kB. */
export function treePss(root) {
  const byParent = childrenByParent();
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
      if (match) total += Number(match[1]);
    } catch {
      // gone, or not ours to read
    }
    stack.push(...(byParent.get(pid) ?? []));
  }
  return total;
}

/**
 * Samples the tree of the process that `root()` names (undefined while it
 * has not started) every 20 ms until `stop` is called, which answers the
 * largest total seen, in kB.
 */
export function samplePeak(root) {
  let peak = 0;
  const timer = setInterval(() => {
    const pid = root();
    if (pid !== undefined) peak = Math.max(peak, treePss(pid));
  }, 20);
  return () => {
    clearInterval(timer);
    return peak;
  };
}

/**
 * Starts `binary` with a home of its own and answers its start-up time and
 * the peak memory of its process tree up to `settleMs` after the first
 * command; the program is then killed.
 */
export function measureStart(binary, settleMs = 2000) {
  return new Promise((resolve, reject) => {
    const home = mkdtempSync(join(tmpdir(), "tavro-bench-"));
    const start = performance.now();
    const child = spawn(binary, [], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
      env: {
        ...process.env,
        HOME: home,
        XDG_CONFIG_HOME: join(home, "config"),
        XDG_RUNTIME_DIR: mkdtempSync(join(tmpdir(), "tavro-runtime-")),
      },
      detached: true,
    });
    let firstCommand = null;
    const peak = samplePeak(() => child.pid);
    const give_up = setTimeout(
      () => finish(new Error(`${binary}: no command from its page`)),
      30000,
    );
    child.stdio[3].on("data", () => {
      if (firstCommand !== null) return;
      firstCommand = performance.now() - start;
      setTimeout(() => finish(null), settleMs);
    });
    function finish(error) {
      const peakKb = peak();
      clearTimeout(give_up);
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // already gone
      }
      if (error) reject(error);
      else resolve({ startupMs: firstCommand, peakKb });
    }
  });
}
