// The Markdown-to-HTML converter on a 1 MB note against a linear pass over
// the same text (one split at line feeds and one join), in Node, measured as
// in the app's benchmark (bench/converter/measure.ts); prints the median,
// minimum and maximum of each and the ratio of the medians. Then the
// converter's growth from 256 KB to 1 MB on inputs built to make a converter
// slow down with their size (runs of link openers, stars, bars, quote marks).
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "vite";
import { reportRow, show, stats } from "./report.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const outDir = join(root, "bench", "out", "converter");
const rounds = Math.max(7, Number(process.argv[2] ?? 15));
// The 1 MB note's ratio is judged, and steadier with more rounds.
const noteRounds = Math.max(rounds, 21);
const MB = 1024 * 1024;

await build({
  root,
  configFile: false,
  logLevel: "warn",
  build: {
    outDir,
    emptyOutDir: true,
    minify: false,
    lib: {
      entry: join(root, "bench", "converter", "entry.ts"),
      formats: ["es"],
      fileName: "converter",
    },
  },
});
const { markdownToHtml, measureConverter } = await import(
  pathToFileURL(join(outDir, "converter.js")).href
);

function time(run) {
  const start = performance.now();
  if (run().length === 0) throw new Error("empty result");
  return performance.now() - start;
}

// Takes turns between two runs, round after round, after a warm-up.
function alternate(a, b) {
  for (let i = 0; i < 3; i++) (time(a), time(b));
  const times = [[], []];
  for (let round = 0; round < rounds; round++) {
    if (round % 2) (times[1].push(time(b)), times[0].push(time(a)));
    else (times[0].push(time(a)), times[1].push(time(b)));
  }
  return times.map(stats);
}

const { lines, converter, linear } = measureConverter(noteRounds);
console.log(
  `converter, 1 MB note (${lines} lines, ${noteRounds} rounds): ` +
    `converter ${show(converter)}, split+join ${show(linear)}, ` +
    `ratio ${(converter.median / linear.median).toFixed(1)}`,
);
reportRow(
  "ratio",
  "converter in Node, 1 MB note, against split+join",
  converter.median / linear.median,
  20,
);

// Inputs that make a converter that backtracks or rescans slow down with the
// square of their size: the time for 1 MB against the time for 256 KB is
// about 4 when the work grows linearly, and about 16 when it grows with the
// square.
const hostile = [
  ["a line of '[a]('", (size) => repeat("[a](", size)],
  ["a line of '**a'", (size) => repeat("**a", size)],
  ["a line of '*a_'", (size) => repeat("*a_", size)],
  ["two lines of '|' and '|-'", (size) => `${repeat("|", size / 2)}\n${repeat("|-", size / 2)}`],
  ["a line of '> '", (size) => repeat("> ", size)],
  ["lines of ever deeper list items", (size) => nested(size)],
];

function repeat(unit, size) {
  return unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
}

function nested(size) {
  const lines = [];
  let length = 0;
  for (let depth = 0; length < size; depth = (depth + 1) % 200) {
    const line = `${" ".repeat(depth)}- item\n`;
    lines.push(line);
    length += line.length;
  }
  return lines.join("").slice(0, size);
}

for (const [name, make] of hostile) {
  const large = make(MB);
  const small = make(MB / 4);
  const [l, s] = alternate(
    () => markdownToHtml(large),
    () => markdownToHtml(small),
  );
  console.log(
    `converter, ${name}: 1 MB ${show(l)}, 256 KB ${show(s)}, ` +
      `growth ${(l.median / s.median).toFixed(1)} (4 is linear)`,
  );
  reportRow(
    "ratio",
    `converter growth 256 KB to 1 MB, ${name} (4 is linear)`,
    l.median / s.median,
    "-",
  );
}
