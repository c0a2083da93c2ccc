// Judges two runs of `make bench` taken back to back: node bench/compare.mjs
// A B, where A and B are the results files the runs wrote (their paths are
// printed at the end of each). Prints every row of both with its verdict
// (see judgeRuns) and exits with 1 when a judged row is not held.
import { readFileSync } from "node:fs";
import { judgeRuns, parseRows } from "./report.mjs";

const files = process.argv.slice(2);
if (files.length !== 2) {
  console.error("usage: node bench/compare.mjs FIRST-RESULTS SECOND-RESULTS");
  process.exit(2);
}
const [first, second] = files.map((file) => parseRows(readFileSync(file, "utf8")));
const show = (value, kind) =>
  value === undefined ? "" : kind === "count" ? String(value) : value.toFixed(2);
const judged = judgeRuns(first, second);
console.log(
  `${"row".padEnd(78)} ${"first".padStart(8)} ${"second".padStart(8)}  ${"goal".padEnd(7)} verdict`,
);
for (const row of judged) {
  const goal = row.goal === "-" ? "-" : `<= ${row.goal}`;
  const verdict =
    row.verdict === "-" ? (row.agree ? "- (runs agree)" : "- (runs differ)") : row.verdict;
  console.log(
    `${row.name.padEnd(78)} ${show(row.first, row.kind).padStart(8)} ${show(row.second, row.kind).padStart(8)}  ${goal.padEnd(7)} ${verdict}`,
  );
}
const failed = judged.filter((row) => row.verdict !== "held" && row.verdict !== "-");
console.log(
  `${judged.length} rows, ${judged.filter((r) => r.verdict !== "-").length} judged, ` +
    `${failed.length} not held in both runs ` +
    "(runs agree: within 0.1, or within 10% for ratios of 10 or more)",
);
process.exit(failed.length ? 1 : 0);
