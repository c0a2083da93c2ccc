// Start-up time (from exec to the page's first command) and peak memory
// (PSS of the program and every process it started) of Tavro, each as a ratio
// against a bare WebKitGTK program showing a static page from a custom
// scheme, both measured in the same run, alternating. And a second launch
// that hands one note to the running copy, from its exec until the running
// copy's page reads the note (it shows it as the answer arrives): into the
// copy's empty window, and into a new window when that one shows a note;
// each against the bare program's first launch.
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { measurePeak, timeStart } from "./programs.mjs";
import { reportRow, show, stats } from "./report.mjs";

const build = process.argv[2] ?? "build";
const rounds = Math.max(7, Number(process.argv[3] ?? 7));
// Start-ups are short and vary more than memory does: at 9 rounds two runs'
// ratios were up to 0.1 apart, at 21 within 0.01 in three runs.
const startRounds = Math.max(rounds, 21);
const settleMs = 2000;

// A home, settings and runtime folder of its own for one program under test.
function freshEnv() {
  const home = mkdtempSync(join(tmpdir(), "tavro-bench-"));
  return {
    home,
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: mkdtempSync(join(tmpdir(), "tavro-runtime-")),
    },
  };
}

// A running copy (the probe, which says which notes its pages read and when
// its window is ready for notes and what it shows), and two second launches
// of the real program with one note each: the first goes to the copy's empty
// window once that window is ready and has said it shows nothing, the second
// to a new window once the first window has said it shows its note.
function handOver() {
  return new Promise((resolve, reject) => {
    const { home, env } = freshEnv();
    const notes = ["first.md", "second.md"].map((name) => join(home, name));
    for (const note of notes) writeFileSync(note, "# A note\n\nSome text.\n");
    const running = spawn(join(build, "tavro_startup_probe"), [], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
      env,
      detached: true,
    });
    const give_up = setTimeout(() => finish(new Error("hand-over: no note was read")), 60000);
    const waiting = new Map();
    // What the copy's page has said: ready for notes, and how many it shows.
    const page = { ready: false, docs: -1 };
    // Waits for a state of the page: at once if it holds already, else
    // checked again at every line the copy writes.
    const states = [];
    const until = (holds) =>
      new Promise((wake) => (holds() ? wake() : states.push({ holds, wake })));
    let pending = "";
    running.stdio[3].on("data", (data) => {
      pending += String(data);
      const lines = pending.split("\n");
      pending = lines.pop();
      for (const line of lines) {
        if (line.startsWith("read-file ")) waiting.get(line.slice("read-file ".length))?.();
        if (line === "window-ready") page.ready = true;
        if (line.startsWith("window-docs ")) page.docs = Number(line.slice("window-docs ".length));
      }
      for (const state of [...states])
        if (state.holds()) {
          states.splice(states.indexOf(state), 1);
          state.wake();
        }
    });
    until(() => page.ready && page.docs === 0)
      .then(measureBoth)
      .then((r) => finish(null, r), finish);
    async function launch(note) {
      const read = new Promise((r) => waiting.set(note, r));
      const start = performance.now();
      spawn(join(build, "tavro"), [note], { env, stdio: "ignore" });
      await read;
      return performance.now() - start;
    }
    async function measureBoth() {
      const intoEmptyMs = await launch(notes[0]);
      await until(() => page.docs >= 1);
      const newWindowMs = await launch(notes[1]);
      return { intoEmptyMs, newWindowMs };
    }
    function finish(error, result) {
      clearTimeout(give_up);
      try {
        process.kill(-running.pid, "SIGKILL");
      } catch {
        // already gone
      }
      if (error) reject(error);
      else resolve(result);
    }
  });
}

const programs = {
  tavro: join(build, "tavro_startup_probe"),
  bare: join(build, "bare_webview"),
};
// Runs `measure` on both programs, `count` rounds, the order turning each
// round; answers the figures of each.
async function alternate(count, measure) {
  const figures = { tavro: [], bare: [] };
  for (let i = 0; i < count; i++)
    for (const name of i % 2 ? ["tavro", "bare"] : ["bare", "tavro"])
      figures[name].push(await measure(programs[name]));
  return figures;
}
// Prints both programs' figures and the ratio of their medians, adds the
// ratio to the summary, and answers the bare program's statistics.
function compare(figure, unit, figures, goal) {
  const [t, b] = [figures.tavro, figures.bare].map(stats);
  const ratio = t.median / b.median;
  console.log(`${figure}, ${figures.tavro.length} rounds alternating:`);
  console.log(`  tavro ${show(t, unit)}`);
  console.log(`  bare  ${show(b, unit)}`);
  console.log(`  ratio of medians ${ratio.toFixed(2)}`);
  reportRow("ratio", `${figure.split(" (")[0]}, against the bare WebKitGTK program`, ratio, goal);
  return b;
}

const starts = await alternate(startRounds, timeStart);
const bare = compare("start-up (exec to the page's first command)", "ms", starts, 1.15);
const peaks = await alternate(rounds, (binary) => measurePeak(binary, settleMs));
const mb = (kb) => kb / 1024;
compare(
  "peak memory (PSS of the process tree)",
  "MB",
  { tavro: peaks.tavro.map(mb), bare: peaks.bare.map(mb) },
  1.3,
);

const handOvers = [];
for (let i = 0; i < rounds; i++) handOvers.push(await handOver());

// The hand-over should cost far less than starting the program at all.
for (const [where, key] of [
  ["into the running copy's empty window", "intoEmptyMs"],
  ["into a new window of the running copy", "newWindowMs"],
]) {
  const h = stats(handOvers.map((r) => r[key]));
  const ratio = h.median / bare.median;
  console.log(`second launch handing one note over ${where}, ${rounds} rounds:`);
  console.log(`  hand-over ${show(h)}`);
  console.log(`  ratio of medians against the bare program's first launch ${ratio.toFixed(2)}`);
  reportRow(
    "ratio",
    `second launch handing a note ${where}, against the bare first launch`,
    ratio,
    1,
  );
}
