// The Markdown-to-HTML converter where the exports run it: in the real
// program's web view (WebKitGTK's JavaScript engine), on a 1 MB note, against
// a linear pass over the same text (one split at line feeds and one join).
// The two take turns in every round; prints the median, minimum and maximum
// of each and the ratio of the medians. Run by scripts/bench.sh (`make bench`).
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build, type Rolldown } from "vite";
import { it } from "vitest";
import { Session } from "../../tests/e2e/webdriver";
import { reportRow } from "../report.mjs";

const rounds = Math.max(7, Number(process.env.TAVRO_BENCH_ROUNDS ?? 15));

interface Stats {
  median: number;
  min: number;
  max: number;
}

// Runs inside the page, given the bundle's exports. The linear pass is
// timed ten at a time, as the page's clock may count whole milliseconds.
function measure(
  bench: { markdownToHtml(text: string): string; markedUpNote(bytes: number): string },
  rounds: number,
) {
  const note = bench.markedUpNote(1024 * 1024);
  const time = (run: () => void, times: number) => {
    const start = performance.now();
    for (let i = 0; i < times; i++) run();
    return (performance.now() - start) / times;
  };
  const convert = () => {
    if (bench.markdownToHtml(note).length === 0) throw new Error("empty result");
  };
  const linear = () => {
    if (note.split("\n").join("\n").length !== note.length) throw new Error("lost text");
  };
  for (let i = 0; i < 3; i++) (time(convert, 1), time(linear, 10));
  const converter: number[] = [];
  const split: number[] = [];
  for (let round = 0; round < rounds; round++) {
    if (round % 2) (split.push(time(linear, 10)), converter.push(time(convert, 1)));
    else (converter.push(time(convert, 1)), split.push(time(linear, 10)));
  }
  const stats = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b);
    return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1] };
  };
  return { lines: note.split("\n").length, converter: stats(converter), split: stats(split) };
}

it("the converter in the real program: 1 MB note against one split and join", async () => {
  const built = (await build({
    configFile: false,
    logLevel: "warn",
    build: {
      write: false,
      minify: false,
      lib: {
        entry: join(__dirname, "..", "converter", "entry.ts"),
        formats: ["iife"],
        name: "tavroConverterBench",
      },
    },
  })) as Rolldown.RolldownOutput[];
  const bundle = built[0].output[0].code;

  const dir = mkdtempSync(join(tmpdir(), "tavro-bench-"));
  const runtime = join(dir, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const session = await Session.start([], {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_RUNTIME_DIR: runtime,
  });
  try {
    await session.waitFor("!!document.querySelector('.welcome')");
    const result = await session.execute<{ lines: number; converter: Stats; split: Stats }>(
      `${bundle}\nreturn (${measure.toString()})(tavroConverterBench, arguments[0]);`,
      [rounds],
    );
    const ms = (v: number) => v.toFixed(1);
    const show = (s: Stats) => `median ${ms(s.median)} ms (min ${ms(s.min)}, max ${ms(s.max)})`;
    console.log(
      `converter in the app, 1 MB note (${result.lines} lines, ${rounds} rounds): ` +
        `converter ${show(result.converter)}, split+join ${show(result.split)}, ` +
        `ratio ${(result.converter.median / result.split.median).toFixed(1)}`,
    );
    reportRow(
      "ratio",
      "converter in the app (WebKitGTK), 1 MB note, against split+join",
      result.converter.median / result.split.median,
      20,
    );
  } finally {
    await session.stop();
  }
});
