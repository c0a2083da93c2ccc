// Which system the page runs on, and how shortcuts and the reveal command are
// labelled there. The user-agent flags are read once, when the page loads.

const userAgent: string = typeof navigator === "undefined" ? "" : (navigator.userAgent ?? "");

export const isWindows: boolean = userAgent.includes("Windows");
export const isMac: boolean = userAgent.includes("Macintosh") || userAgent.includes("Mac OS X");

export const macKeySymbols = { Ctrl: "⌃", Alt: "⌥", Shift: "⇧", Mod: "⌘" } as const;

export const revealLabel: string = isWindows
  ? "Show in Explorer"
  : isMac
    ? "Reveal in Finder"
    : "Open Containing Folder";

/** True inside the desktop shell, whose page-side global the shell injects. */
export function isNative(): boolean {
  return typeof window !== "undefined" && window.__TAVRO_SHELL__ != null;
}

/** The system draws the window frame and title, so the page draws neither. */
export function hasNativeFrame(): boolean {
  return isNative() && !isMac;
}

type Modifier = keyof typeof macKeySymbols;

/** Writes a shortcut such as "Shift+Mod+O" the way the platform shows it. */
export function formatShortcut(spec: string): string {
  const pieces = spec.split("+");
  const key = pieces[pieces.length - 1];
  const present = new Set(pieces.slice(0, -1));
  const has = (m: Modifier) => present.has(m);
  if (isMac) {
    const order: Modifier[] = ["Ctrl", "Alt", "Shift", "Mod"];
    return (
      order
        .filter(has)
        .map((m) => macKeySymbols[m])
        .join("") + key
    );
  }
  const names: string[] = [];
  for (const m of ["Mod", "Ctrl", "Alt", "Shift"] as Modifier[]) {
    const name = m === "Mod" ? "Ctrl" : m;
    if (has(m) && !names.includes(name)) names.push(name);
  }
  return [...names, key].join("+");
}
