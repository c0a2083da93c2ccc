// Start-up time (from exec to the page's first command) and peak memory
// (PSS of the program and every process it started) of Tavro, each as a ratio
// against a bare WebKitGTK program showing a static page from a custom
// scheme, both measured in the same run, alternating.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { reportRow, show, stats } from "./report.mjs";

const build = process.argv[2] ?? "build";
const rounds = Math.max(7, Number(process.argv[3] ?? 9));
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

const results = { bare: [], tavro: [] };
for (let i = 0; i < rounds; i++) {
  const order = i % 2 ? ["tavro", "bare"] : ["bare", "tavro"];
  for (const name of order)
    results[name].push(
      await measure(join(build, name === "bare" ? "bare_webview" : "tavro_startup_probe")),
    );
}
for (const [figure, key, unit, scale] of [
  ["start-up (exec to the page's first command)", "startupMs", "ms", 1],
  ["peak memory (PSS of the process tree)", "peakKb", "MB", 1 / 1024],
]) {
  const [t, b] = ["tavro", "bare"].map((name) => stats(results[name].map((r) => r[key] * scale)));
  const ratio = t.median / b.median;
  console.log(`${figure}, ${rounds} rounds alternating:`);
  console.log(`  tavro ${show(t, unit)}`);
  console.log(`  bare  ${show(b, unit)}`);
  console.log(`  ratio of medians ${ratio.toFixed(2)}`);
  reportRow("ratio", `${figure.split(" (")[0]}, against the bare WebKitGTK program`, ratio, 1.3);
}
