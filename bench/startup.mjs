// Start-up time (from exec to the page's first command) and peak memory
// (PSS of the program and every process it started) of Tavro, each as a ratio
// against a bare WebKitGTK program showing a static page from a custom
// scheme, both measured in the same run, alternating.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const build = process.argv[2] ?? "build";
const rounds = Number(process.argv[3] ?? 5);
const settleMs = 2000;

function children() {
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

function treePss(root) {
  const byParent = children();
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
  return total; // kB
}

function measure(binary) {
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
    let peak = 0;
    const sampler = setInterval(() => {
      peak = Math.max(peak, treePss(child.pid));
    }, 20);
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
      clearInterval(sampler);
      clearTimeout(give_up);
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // already gone
      }
      if (error) reject(error);
      else resolve({ startupMs: firstCommand, peakKb: peak });
    }
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const results = { bare: [], tavro: [] };
for (let i = 0; i < rounds; i++) {
  results.bare.push(await measure(join(build, "bare_webview")));
  results.tavro.push(await measure(join(build, "tavro_startup_probe")));
}
const summary = {};
for (const [name, runs] of Object.entries(results)) {
  summary[name] = {
    startupMs: median(runs.map((r) => r.startupMs)),
    peakMb: median(runs.map((r) => r.peakKb)) / 1024,
  };
}
const startupRatio = summary.tavro.startupMs / summary.bare.startupMs;
const memoryRatio = summary.tavro.peakMb / summary.bare.peakMb;
console.log(
  `start-up: tavro ${summary.tavro.startupMs.toFixed(0)} ms, bare ${summary.bare.startupMs.toFixed(0)} ms, ratio ${startupRatio.toFixed(2)}`,
);
console.log(
  `peak memory: tavro ${summary.tavro.peakMb.toFixed(0)} MB, bare ${summary.bare.peakMb.toFixed(0)} MB, ratio ${memoryRatio.toFixed(2)}`,
);
