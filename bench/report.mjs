// What every Node benchmark shares: the median, minimum and maximum of a
// figure's rounds, and one row of the summary that scripts/bench.sh prints at
// the end ("kind|name|value|goal" appended to $TAVRO_BENCH_RESULTS).
import { appendFileSync } from "node:fs";

export function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1] };
}

/**
 * The median of times read from a clock that counts whole milliseconds (the
 * page's), as the median of grouped data: the values are whole numbers and
 * many of them tie, so the median is placed inside its 1-ms class by how many
 * values lie below it and within it. One more value on the other side then
 * moves it by a fraction of a millisecond, not by a whole one (which, on a
 * 15 ms figure, moved a ratio by 0.07).
 */
export function wholeMsMedian(values) {
  const n = values.length;
  const whole = values.map((v) => Math.round(v)).sort((a, b) => a - b);
  const middle = whole[n >> 1];
  const below = whole.filter((v) => v < middle).length;
  const within = whole.filter((v) => v === middle).length;
  return middle - 0.5 + (n / 2 - below) / within;
}

/** "median ms (min …, max …)". */
export function show(s, unit = "ms") {
  const f = (v) => v.toFixed(1);
  return `median ${f(s.median)} ${unit} (min ${f(s.min)}, max ${f(s.max)})`;
}

/**
 * One row of the summary: `kind` is "ratio" (of medians) or "count"; `goal`
 * the most the value may be, or "-" for a figure shown but not judged.
 */
export function reportRow(kind, name, value, goal) {
  const path = process.env.TAVRO_BENCH_RESULTS;
  if (!path) return;
  // '|' separates the fields, so a name never holds one.
  const safe = name.replaceAll("|", "/");
  appendFileSync(path, `${kind}|${safe}|${value.toFixed(2)}|${goal}\n`);
}

/** The rows of a results file; blank lines and "#" notes are skipped. */
export function parseRows(text) {
  return text
    .split("\n")
    .filter((line) => line.trim() && !line.startsWith("#"))
    .map((line) => {
      const [kind, name, value, goal] = line.split("|");
      return { kind, name, value: Number(value), goal: goal === "-" ? "-" : Number(goal) };
    });
}

/**
 * Whether two runs of a figure agree: ratios under 10 within 0.1 of each
 * other, larger ones (the converter's) within 10% of the smaller.
 */
export function runsAgree(a, b) {
  const [low, high] = a <= b ? [a, b] : [b, a];
  return high >= 10 ? high <= low * 1.1 + 1e-9 : high - low <= 0.1 + 1e-9;
}

/**
 * Each row of two runs side by side with its verdict: "held" when it is
 * within its goal in both runs and the runs agree; "OVER" when either run
 * is over the goal; "unsteady" when both are within it but the runs do not
 * agree; "missing" when a run lacks the row; "-" for a row shown, not judged.
 * Counts are judged by their goal alone. Rows come in the first run's order,
 * then those only the second has.
 */
export function judgeRuns(first, second) {
  const byName = (rows) => new Map(rows.map((row) => [row.name, row]));
  const [a, b] = [byName(first), byName(second)];
  const names = [...new Set([...a.keys(), ...b.keys()])];
  return names.map((name) => {
    const [x, y] = [a.get(name), b.get(name)];
    const row = x ?? y;
    const goal = row.goal;
    const agree = x && y ? runsAgree(x.value, y.value) : false;
    const within = (r) => r.value <= goal + 1e-9;
    let verdict;
    if (goal === "-") verdict = "-";
    else if (!x || !y) verdict = "missing";
    else if (!within(x) || !within(y)) verdict = "OVER";
    else if (row.kind === "ratio" && !agree) verdict = "unsteady";
    else verdict = "held";
    return { name, kind: row.kind, goal, first: x?.value, second: y?.value, agree, verdict };
  });
}
