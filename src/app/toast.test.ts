import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { createToast } from "./toast";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test("a second toast gets its own full time and the first timer no longer hides it", () => {
  let shown: string | null = null;
  const toast = createToast((text) => (shown = text));
  toast.showToast("first");
  vi.advanceTimersByTime(2000);
  toast.showToast("second");
  vi.advanceTimersByTime(5999);
  expect(shown).toBe("second");
  vi.advanceTimersByTime(1);
  expect(shown).toBeNull();
});

test("a custom time hides the toast after it", () => {
  let shown: string | null = null;
  const toast = createToast((text) => (shown = text));
  toast.showToast("Zoom 110%", 1200);
  vi.advanceTimersByTime(1199);
  expect(shown).toBe("Zoom 110%");
  vi.advanceTimersByTime(1);
  expect(shown).toBeNull();
});
