// The Markdown-to-HTML converter on a 1 MB note against a linear pass over
// the same text (one split at line feeds and one join), in Node. The two take
// turns in every round, so both see the same machine conditions (the linear
// pass timed ten at a time, as in the app's benchmark); prints the median,
// minimum and maximum of each and the ratio of the medians. Then the
// same for single lines of 1 MB built to make a converter slow down with the
// input's size (runs of link openers, stars, bars, quote marks).
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "vite";
import { reportRow, show, stats } from "./report.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const outDir = join(root, "bench", "out", "converter");
const rounds = Math.max(7, Number(process.argv[2] ?? 15));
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
const { markdownToHtml, markedUpNote } = await import(
  pathToFileURL(join(outDir, "converter.js")).href
);

// The mean time of `times` runs, so that a run that is short against the
// collector's pauses is measured with its share of them.
function time(run, times = 1) {
  const start = performance.now();
  for (let i = 0; i < times; i++) if (run().length === 0) throw new Error("empty result");
  return (performance.now() - start) / times;
}

// Takes turns between two runs, round after round, after a warm-up; the
// second is timed `timesB` at a time.
function alternate(a, b, timesB = 1) {
  for (let i = 0; i < 3; i++) (time(a), time(b, timesB));
  const times = [[], []];
  for (let round = 0; round < rounds; round++) {
    if (round % 2) (times[1].push(time(b, timesB)), times[0].push(time(a)));
    else (times[0].push(time(a)), times[1].push(time(b, timesB)));
  }
  return times.map(stats);
}

const note = markedUpNote(MB);
const [converter, linear] = alternate(
  () => markdownToHtml(note),
  () => note.split("\n").join("\n"),
  10,
);
console.log(
  `converter, 1 MB note (${note.split("\n").length} lines, ${rounds} rounds): ` +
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
