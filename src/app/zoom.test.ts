import { describe, expect, test } from "vitest";
import { stepZoom, zoomSteps, zoomText } from "./zoom";

describe("stepZoom", () => {
  test("steps up and down through every step, one at a time", () => {
    for (let i = 0; i < zoomSteps.length; i++) {
      const z = zoomSteps[i]!;
      expect(stepZoom(z, 1)).toBe(zoomSteps[i + 1] ?? z);
      expect(stepZoom(z, -1)).toBe(zoomSteps[i - 1] ?? z);
    }
  });

  test.each([
    // the ends
    { from: 3, direction: 1, to: 3 },
    { from: 0.5, direction: -1, to: 0.5 },
    { from: 10, direction: 1, to: 10 },
    { from: 10, direction: -1, to: 3 },
    { from: 0.1, direction: -1, to: 0.1 },
    { from: 0.1, direction: 1, to: 0.5 },
    // between steps (a hand-edited file)
    { from: 1.3, direction: 1, to: 1.5 },
    { from: 1.3, direction: -1, to: 1.25 },
    { from: 0.7, direction: 1, to: 0.75 },
    // within 0.001 of a step counts as that step
    { from: 1.0999, direction: 1, to: 1.25 },
    { from: 1.1009, direction: -1, to: 1 },
    { from: 1.102, direction: -1, to: 1.1 },
    { from: 1.098, direction: 1, to: 1.1 },
    // any direction that is not up is down
    { from: 1, direction: 0, to: 0.9 },
  ])("from $from in direction $direction gives $to", ({ from, direction, to }) => {
    expect(stepZoom(from, direction)).toBe(to);
  });
});

test.each([
  [1.1, "Zoom 110%"],
  [0.67, "Zoom 67%"],
  [1.25, "Zoom 125%"],
  [3, "Zoom 300%"],
  [0.5, "Zoom 50%"],
])("the toast for %s reads %s", (factor, text) => {
  expect(zoomText(factor)).toBe(text);
});
