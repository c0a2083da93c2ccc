// Other windows while a big note loads, in the real program (WebKitGTK
// under Xvfb): one process serves every window, so what the main thread
// does for one window's read delays every other window's commands. Window B
// calls a command that runs on the main thread (load_settings) over and over,
// a few milliseconds apart, and records each answer's time; window A reads a
// 16 MB note through the page's own command call (the read that opening a
// note makes), several times. Prints B's answer times while A reads (worst,
// 95th percentile, median) against B's while nothing else happens, and how
// long A's reads took. Run by scripts/bench.sh (`make bench`).
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";
import { Session } from "../../tests/e2e/webdriver";
import { reportRow, show, stats } from "../report.mjs";

const MB = 1024 * 1024;
const reads = Math.max(7, Number(process.env.TAVRO_BENCH_ROUNDS ?? 7));
// The most another window's command may wait while a note loads.
const answerGoalMs = 100;

// Starts B's loop of calls; each answer's time is kept with the time it came.
const startProbe = `
  const probe = { times: [], stop: false };
  window.__probe = probe;
  (async () => {
    while (!probe.stop) {
      const start = performance.now();
      await window.__TAVRO_SHELL__.invoke("load_settings", {});
      probe.times.push(performance.now() - start);
      await new Promise((wake) => setTimeout(wake, 5));
    }
  })();
`;

// Stops B's loop and answers its times.
const stopProbe = `
  window.__probe.stop = true;
  return window.__probe.times;
`;

// A's reads, one after another: answers each one's time, or the error.
const readNotes = `
  const [path, count, done] = arguments;
  (async () => {
    const times = [];
    for (let i = 0; i < count; i++) {
      const start = performance.now();
      const file = await window.__TAVRO_SHELL__.invoke("read_file", { path });
      times.push(performance.now() - start);
      if (file.text.length < 16 * 1024 * 1024 - 100) throw new Error("the note did not come whole");
      await new Promise((wake) => setTimeout(wake, 200));
    }
    return times;
  })().then(done, (error) => done(String(error)));
`;

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))]!;
}

function summary(times: number[]): string {
  return `${times.length} answers: worst ${Math.max(...times).toFixed(1)} ms, 95th percentile ${percentile(times, 95).toFixed(1)} ms, median ${percentile(times, 50).toFixed(1)} ms`;
}

it("another window's answers while a 16 MB note loads", async () => {
  const dir = mkdtempSync(join(tmpdir(), "tavro-bench-read-"));
  const note = join(dir, "big.md");
  const line = "A line of a long note, with *emphasis* and a [link](https://example.com).\n";
  writeFileSync(note, "# Long\n\n" + line.repeat(Math.floor((16 * MB - 10) / line.length)));
  const session = await Session.start([], {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_DATA_HOME: join(dir, "data"),
  });
  try {
    await session.invoke("open_new_window", { query: "" });
    let handles: string[] = [];
    while (handles.length < 2) handles = await session.command("GET", "/window/handles");
    const [a, b] = handles as [string, string];
    for (const handle of handles) {
      await session.command("POST", "/window", { handle });
      await session.waitFor(
        "document.readyState === 'complete' && !!document.querySelector('.app')",
      );
    }
    await session.command("POST", "/timeouts", { script: 600000 });

    // B alone, for as long as the reads will take about.
    await session.command("POST", "/window", { handle: b });
    await session.execute(startProbe);
    await session.executeAsync("setTimeout(arguments[0], 3000)");
    const idle = await session.execute<number[]>(stopProbe);

    await session.execute(startProbe);
    await session.command("POST", "/window", { handle: a });
    const readTimes = await session.executeAsync<number[] | string>(readNotes, [note, reads]);
    if (typeof readTimes === "string") throw new Error(readTimes);
    await session.command("POST", "/window", { handle: b });
    const loaded = await session.execute<number[]>(stopProbe);

    console.log(`window B idle: ${summary(idle)}`);
    console.log(`window B while A reads a 16 MB note ${reads} times: ${summary(loaded)}`);
    console.log(`A's reads: ${show(stats(readTimes))}`);
    reportRow(
      "count",
      "another window's worst answer while a 16 MB note loads (ms)",
      Math.max(...loaded),
      answerGoalMs,
    );
    reportRow(
      "count",
      "another window's 95th-percentile answer while a 16 MB note loads (ms)",
      percentile(loaded, 95),
      "-",
    );
    reportRow(
      "count",
      "a 16 MB note's read, as the page sees it (ms)",
      stats(readTimes).median,
      "-",
    );
  } finally {
    await session.stop();
  }
});
