// The theme on the root element: "system" resolved by the colour scheme and
// followed while it changes; the token sheet keyed on that one attribute.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, expect, test, vi } from "vitest";
import { resolveTheme, showTheme } from "./theme";

/** A system colour scheme the test switches, counting who listens to it. */
function fakeScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const media = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  vi.spyOn(window, "matchMedia").mockImplementation((query) => {
    expect(query).toBe("(prefers-color-scheme: dark)");
    return media as unknown as MediaQueryList;
  });
  return {
    switchTo(next: boolean) {
      dark = next;
      for (const l of [...listeners]) l();
    },
    listeners: () => listeners.size,
  };
}

const shown = () => document.documentElement.getAttribute("data-theme");

afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("data-theme");
});

test.each([
  ["system", false, "light"],
  ["system", true, "dark"],
  ["light", true, "light"],
  ["dark", false, "dark"],
] as const)("%s with a dark system %s shows %s", (theme, systemDark, expected) => {
  expect(resolveTheme(theme, systemDark)).toBe(expected);
});

test("system follows the scheme live until stopped", () => {
  const scheme = fakeScheme(true);
  const stop = showTheme("system");
  expect(shown()).toBe("dark");
  scheme.switchTo(false);
  expect(shown()).toBe("light");
  stop();
  expect(scheme.listeners()).toBe(0);
  scheme.switchTo(true);
  expect(shown()).toBe("light");
});

test("a chosen theme holds whatever the scheme does", () => {
  const scheme = fakeScheme(false);
  showTheme("dark");
  expect(scheme.listeners()).toBe(0);
  scheme.switchTo(true);
  scheme.switchTo(false);
  expect(shown()).toBe("dark");
});

test("the token sheet writes the dark palette once, keyed on the shown theme only", () => {
  const css = readFileSync(join(import.meta.dirname, "../styles/tokens.css"), "utf8");
  const dark = css.match(/[^{}]*\{[^{}]*--bg-canvas:\s*#0f0f10[^{}]*\}/g) ?? [];
  expect(dark.map((rule) => rule.slice(0, rule.indexOf("{")).trim())).toEqual([
    ':root[data-theme="dark"]',
  ]);
  expect(css).not.toMatch(/prefers-color-scheme/);
});
