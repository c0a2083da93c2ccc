import { describe, expect, test } from "vitest";
import { wholeMsMedian } from "./report.mjs";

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
