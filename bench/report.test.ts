import { describe, expect, test } from "vitest";
import { judgeRuns, parseRows, type Row, wholeMsMedian } from "./report.mjs";

describe("the median of whole-millisecond times", () => {
  test.each([
    ["one value", [14], 14],
    ["all tied", [14, 14, 14], 14],
    ["symmetric", [15, 16, 17], 16],
    ["more above the middle class", [16, 16, 16, 17], 16 + 1 / 6],
    ["more below the middle class", [15, 16, 16, 16], 16 - 1 / 6],
    ["even count between two classes", [15, 15, 16, 16], 15.5],
    ["clock noise in the values, as 16, 16, 17", [15.999999999, 16.00000001, 17.0000002], 16.25],
    ["order does not matter", [40, 12, 16, 16, 15], 15.75],
  ])("%s", (_, values, expected) => {
    expect(wholeMsMedian(values)).toBeCloseTo(expected, 9);
  });

  test("moves by a fraction when one value crosses to the next class", () => {
    const keys = [...Array(20).fill(16), ...Array(10).fill(17), ...Array(10).fill(15)];
    const moved = [...keys.slice(0, 39), 17];
    const step = wholeMsMedian(moved) - wholeMsMedian(keys);
    expect(step).toBeGreaterThan(0);
    expect(step).toBeLessThan(0.1);
  });
});

describe("two runs of the benchmarks judged together", () => {
  const row = (name: string, value: number, goal: number | "-", kind: Row["kind"] = "ratio") => ({
    kind,
    name,
    value,
    goal,
  });
  test.each([
    ["within the goal in both, close", row("r", 1.1, 1.2), row("r", 1.15, 1.2), "held"],
    ["exactly at the goal", row("r", 1.2, 1.2), row("r", 1.2, 1.2), "held"],
    ["over the goal in the second run", row("r", 1.1, 1.2), row("r", 1.21, 1.2), "OVER"],
    ["over the goal in the first run", row("r", 1.3, 1.2), row("r", 1.1, 1.2), "OVER"],
    ["within the goal, 0.1 apart", row("r", 1.0, 1.5), row("r", 1.1, 1.5), "held"],
    ["within the goal, more than 0.1 apart", row("r", 1.0, 1.5), row("r", 1.15, 1.5), "unsteady"],
    ["a large ratio, 10% apart", row("c", 15, 20), row("c", 16.5, 20), "held"],
    ["a large ratio, more than 10% apart", row("c", 15, 20), row("c", 16.6, 20), "unsteady"],
    ["a large ratio over its goal", row("c", 19, 20), row("c", 20.5, 20), "OVER"],
    ["a count within its goal", row("n", 0, 0, "count"), row("n", 0, 0, "count"), "held"],
    ["a count over its goal", row("n", 0, 0, "count"), row("n", 3, 0, "count"), "OVER"],
    ["a shown row", row("s", 1, "-"), row("s", 5, "-"), "-"],
  ])("%s", (_, first, second, verdict) => {
    expect(judgeRuns([first], [second])[0]!.verdict).toBe(verdict);
  });

  test("a judged row one run lacks is missing; a shown row's runs are still compared", () => {
    const judged = judgeRuns(
      [row("a", 1, 1.2), row("s", 12, "-")],
      [row("s", 12.5, "-"), row("b", 1, 1.2)],
    );
    expect(judged.map((r) => [r.name, r.verdict, r.agree])).toEqual([
      ["a", "missing", false],
      ["s", "-", true],
      ["b", "missing", false],
    ]);
  });

  test("reads the rows a run wrote, skipping its notes", () => {
    expect(
      parseRows(
        "ratio|start-up, against bare|1.07|1.15\n# load 0.3\n\ncount|torn files|0|0\nratio|memory|1.40|-\n",
      ),
    ).toEqual([
      row("start-up, against bare", 1.07, 1.15),
      row("torn files", 0, 0, "count"),
      row("memory", 1.4, "-"),
    ]);
  });
});
