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
