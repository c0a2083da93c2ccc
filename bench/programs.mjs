// Programs as the benchmarks measure them: peak memory is the PSS of a
// process and of every process it started (the web view's own processes
// included), sampled every 20 ms while it runs; start-up is the time from
// exec to the first line the program writes to descriptor 3 (its page's
// first command), measured in launches of its own.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The children of `pid`, from the lists the kernel keeps per thread (a
// child is listed under the thread that started it). Reading these for the
// few processes of one tree made a sample of a WebKit program's tree cost
// 11 to 25 ms instead of 35 on a loaded two-core machine, against reading the
// parent of every process on the machine: the sampler runs every 20 ms beside
// the program it measures, and took a whole core of the two.
function childrenOf(pid) {
  const children = [];
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    // the process ended meanwhile
  }
  for (const task of tasks) {
    try {
      const listed = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").trim();
      if (listed) for (const child of listed.split(" ")) children.push(Number(child));
    } catch {
      // the thread ended meanwhile
    }
  }
  return children;
}

/** The PSS of `root` and all its descendants, in kB. */
export function treePss(root) {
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
    stack.push(...childrenOf(pid));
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
 * Starts `binary` with a home of its own. When it writes its first line to
 * descriptor 3, calls `firstCommand(ms, end)` with the time since the exec;
 * `end(error)` kills the program (its whole process group) and calls
 * `finish(error)`, as a program that writes nothing within 30 s does with an
 * error. Answers the child, whose pid names the process tree.
 */
function launch(binary, firstCommand, finish) {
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
  let seen = false;
  const end = (error) => {
    clearTimeout(give_up);
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already gone
    }
    finish(error);
  };
  const give_up = setTimeout(() => end(new Error(`${binary}: no command from its page`)), 30000);
  child.stdio[3].on("data", () => {
    if (seen) return;
    seen = true;
    firstCommand(performance.now() - start, end);
  });
  return child;
}

// Calls `then` once the killed program has exited.
function whenGone(child, then) {
  if (child.exitCode !== null || child.signalCode !== null) then();
  else child.once("exit", then);
}

/**
 * The time from exec to the first command of `binary`'s page, in ms. Nothing
 * else is measured meanwhile: with the memory sampled every 20 ms (reading
 * the memory maps of every process of the tree), start-ups took 100 to
 * 200 ms longer and varied far more. The program is killed at once.
 */
export function timeStart(binary) {
  return new Promise((resolve, reject) => {
    let startupMs = 0;
    const child = launch(
      binary,
      (ms, end) => {
        startupMs = ms;
        end(null);
      },
      (error) => {
        if (error) reject(error);
        else whenGone(child, () => resolve(startupMs));
      },
    );
  });
}

/**
 * Starts `binary` and answers the peak memory of its process tree from the
 * exec until `settleMs` after its first command, in kB; the program is then
 * killed.
 */
export function measurePeak(binary, settleMs = 2000) {
  return new Promise((resolve, reject) => {
    const child = launch(
      binary,
      (_ms, end) => setTimeout(() => end(null), settleMs),
      (error) => {
        const peakKb = peak();
        if (error) reject(error);
        else whenGone(child, () => resolve(peakKb));
      },
    );
    const peak = samplePeak(() => child.pid);
  });
}
