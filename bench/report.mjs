// What every Node benchmark shares: the median, minimum and maximum of a
// figure's rounds, and one row of the summary that scripts/bench.sh prints at
// the end ("kind|name|value|goal" appended to $TAVRO_BENCH_RESULTS).
import { appendFileSync } from "node:fs";

export function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1] };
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
