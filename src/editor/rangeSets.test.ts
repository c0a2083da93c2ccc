// The range sets as patched (chunks of 32 ranges; chunks holding points
// skipped by comparisons when both sides share them): a comparison after a
// key press still reports every decoration that changed, wherever it is.
import { ChangeSet, RangeSet, RangeValue, type RangeComparator } from "@codemirror/state";
import { describe, expect, test } from "vitest";

class Point extends RangeValue {
  override point = true;
  constructor(readonly name: string) {
    super();
  }
  override eq(other: RangeValue): boolean {
    return other instanceof Point && other.name === this.name;
  }
}

class Mark extends RangeValue {
  constructor(readonly name: string) {
    super();
  }
  override eq(other: RangeValue): boolean {
    return other instanceof Mark && other.name === this.name;
  }
}

// The ranges of the new text a comparison reports as possibly changed.
function reported(
  a: readonly RangeSet<RangeValue>[],
  b: readonly RangeSet<RangeValue>[],
  changes: ChangeSet,
) {
  const spans: [number, number][] = [];
  const comparator: RangeComparator<RangeValue> = {
    compareRange: (from, to) => void spans.push([from, to]),
    comparePoint: (from, to) => void spans.push([from, to]),
  };
  RangeSet.compare(a, b, changes, comparator);
  return spans;
}

const covers = (spans: [number, number][], from: number, to: number) =>
  spans.some(([a, b]) => a <= from && b >= to);

// 600 blocks of 10 characters, 100 apart, as a long note's block widgets.
const length = 60_000;
const blocks = RangeSet.of(
  Array.from({ length: 600 }, (_, i) => new Point(`b${i}`).range(i * 100, i * 100 + 10)),
);
// One key press in the middle of the text.
const key = ChangeSet.of({ from: 30_050, insert: "x" }, length);
const moved = blocks.map(key);

describe("comparing range sets after a key press", () => {
  test("reports nothing when the blocks only moved with the text", () => {
    expect(reported([blocks], [moved], key)).toEqual([]);
  });

  test.each([
    ["before the change", 500],
    ["in the changed chunk", 290],
    ["after the change", 599],
  ])("reports a block replaced %s", (_, index) => {
    const from = key.mapPos(index * 100);
    const after = moved.update({
      filter: (f) => f !== from,
      add: [new Point("other").range(from, from + 10)],
    });
    expect(covers(reported([blocks], [after], key), from, from + 10)).toBe(true);
  });

  test("reports a mark that changed under a block the two sides share", () => {
    const from = 5_000;
    const marks = RangeSet.of([new Mark("a").range(from + 2, from + 5)]);
    const marksAfter = RangeSet.of([new Mark("b").range(from + 2, from + 5)]);
    const spans = reported([blocks, marks], [moved, marksAfter.map(key)], key);
    expect(spans.every(([a, b]) => b >= from && a <= from + 10)).toBe(true);
    expect(spans.length).toBeGreaterThan(0);
  });
});
