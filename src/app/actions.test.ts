import { describe, expect, test } from "vitest";
import { createActionGate, repeatWindowMs } from "./actions";

/** Runs (id, ms) arrivals through one gate on a fake clock; answers the ones carried out. */
function accepted(arrivals: Array<[string, number]>): Array<[string, number]> {
  let now = 0;
  const gate = createActionGate(() => now);
  return arrivals.filter(([id, at]) => {
    now = at;
    return gate.acceptAction(id, repeatWindowMs(id));
  });
}

describe("action gate", () => {
  test.each([
    {
      name: "Ctrl+S five times 100 ms apart saves at 0 and 400 ms",
      arrivals: [0, 100, 200, 300, 400].map((t) => ["save", t] as [string, number]),
      expected: [
        ["save", 0],
        ["save", 400],
      ],
    },
    {
      name: "Ctrl+G five times 100 ms apart moves five times",
      arrivals: [0, 100, 200, 300, 400].map((t) => ["find_next", t] as [string, number]),
      expected: [0, 100, 200, 300, 400].map((t) => ["find_next", t]),
    },
    {
      name: "a zoom step repeated inside 60 ms is dropped",
      arrivals: [
        ["zoom_in", 0],
        ["zoom_in", 59],
        ["zoom_in", 60],
      ] as Array<[string, number]>,
      expected: [
        ["zoom_in", 0],
        ["zoom_in", 60],
      ],
    },
    {
      name: "find itself is held for 400 ms",
      arrivals: [
        ["find", 0],
        ["find", 100],
        ["find", 400],
      ] as Array<[string, number]>,
      expected: [
        ["find", 0],
        ["find", 400],
      ],
    },
    {
      name: "save, open, save within 100 ms all run",
      arrivals: [
        ["save", 0],
        ["open", 50],
        ["save", 100],
      ] as Array<[string, number]>,
      expected: [
        ["save", 0],
        ["open", 50],
        ["save", 100],
      ],
    },
    {
      name: "an unknown id then save runs the save",
      arrivals: [
        ["bogus", 0],
        ["save", 10],
      ] as Array<[string, number]>,
      expected: [
        ["bogus", 0],
        ["save", 10],
      ],
    },
    {
      name: "the editor's save then the menu's save at 399 ms is dropped",
      arrivals: [
        ["save", 1000],
        ["save", 1399],
      ] as Array<[string, number]>,
      expected: [["save", 1000]],
    },
    {
      name: "the editor's save then the menu's save at 450 ms is kept",
      arrivals: [
        ["save", 1000],
        ["save", 1450],
      ] as Array<[string, number]>,
      expected: [
        ["save", 1000],
        ["save", 1450],
      ],
    },
    {
      name: "a repeat every 30 ms is measured from the last accepted one",
      arrivals: Array.from({ length: 30 }, (_, i) => ["save", i * 30] as [string, number]),
      expected: [
        ["save", 0],
        ["save", 420],
        ["save", 840],
      ],
    },
  ])("$name", ({ arrivals, expected }) => {
    expect(accepted(arrivals)).toEqual(expected);
  });
});
