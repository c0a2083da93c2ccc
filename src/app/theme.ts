// The theme the page shows. The root element always carries the resolved
// theme, data-theme="light" or "dark", and the token sheet keys its colours
// on that alone; "system" is resolved here from the system's colour scheme
// and followed while it changes.
import type { Settings } from "../common/wire";

/** The theme actually on screen; "system" is never shown as such, only resolved to one of these. */
export type ShownTheme = "light" | "dark";

const darkScheme = "(prefers-color-scheme: dark)";

/** The theme shown for a setting, given whether the system prefers dark. */
export function resolveTheme(theme: Settings["theme"], systemDark: boolean): ShownTheme {
  if (theme === "system") return systemDark ? "dark" : "light";
  return theme;
}

/**
 * Writes the theme shown for `theme` on the root element and, for "system",
 * rewrites it whenever the system's scheme changes; returns the function that
 * stops following.
 */
export function showTheme(theme: Settings["theme"]): () => void {
  const media = window.matchMedia(darkScheme);
  const write = () =>
    document.documentElement.setAttribute("data-theme", resolveTheme(theme, media.matches));
  write();
  if (theme !== "system") return () => undefined;
  media.addEventListener("change", write);
  return () => media.removeEventListener("change", write);
}
