// The zoom steps of the window: the page only chooses the next factor; the
// native side applies it to every window when the settings are saved.

/** The factors the zoom actions step through, ascending. */
export const zoomSteps: readonly number[] = Object.freeze([
  0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3,
]);

/** Two factors this close count as the same step, so 1.0999 steps up past 1.1. */
const tolerance = 0.001;

/**
 * The next step above `current` (direction > 0) or below it (otherwise);
 * `current` itself at either end. A factor between steps (a hand-edited
 * file) moves to the nearest step in that direction.
 */
export function stepZoom(current: number, direction: number): number {
  if (direction > 0) return zoomSteps.find((z) => z > current + tolerance) ?? current;
  for (let i = zoomSteps.length - 1; i >= 0; i--)
    if (zoomSteps[i]! < current - tolerance) return zoomSteps[i]!;
  return current;
}

/** The toast shown for a zoom factor, as "Zoom 110%". */
export const zoomText = (factor: number): string => `Zoom ${Math.round(factor * 100)}%`;

/** How long the zoom toast is shown. */
export const zoomToastMs = 1200;
