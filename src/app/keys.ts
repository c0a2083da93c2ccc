// The window's shortcut keys: which action a key press asks for, and which
// keys are swallowed so the desktop window never reloads its page.
import type { ActionId } from "./actions";

/** The parts of a key event the shortcuts read. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  defaultPrevented: boolean;
}

/** Where the key was pressed, which decides the reload and close keys. */
export interface KeyContext {
  /** Inside the desktop shell. */
  native: boolean;
  developerMode: boolean;
}

/** "swallow": prevent the default and do nothing else; null: leave the key alone. */
export type KeyOutcome = ActionId | "swallow" | null;

const isReloadKey = (e: KeyPress) => e.key === "F5" || (e.ctrlKey && e.key.toLowerCase() === "r");

// Key (lower case) → action with Shift up, with Shift down.
const table: Record<string, [ActionId | null, ActionId | null]> = {
  o: ["open", "open_folder"],
  s: ["save", "save_as"],
  n: ["new", "new_folder"],
  f: ["find", null],
  g: ["find_next", "find_prev"],
  e: [null, "toggle_mode"],
  b: ["toggle_sidebar", null],
  ",": ["settings", "settings"],
};

/**
 * The action a key press asks for. Reload keys are swallowed in the shell outside developer mode;
 * otherwise only Ctrl or Cmd without Alt counts, and a key whose default was prevented is left
 * alone.
 */
export function shortcutOutcome(e: KeyPress, ctx: KeyContext): KeyOutcome {
  if (ctx.native && !ctx.developerMode && isReloadKey(e)) return "swallow";
  if (e.defaultPrevented || !(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const k = e.key.toLowerCase();
  if (k === "w") return ctx.native && !e.shiftKey ? "close" : null;
  return table[k]?.[e.shiftKey ? 1 : 0] ?? null;
}

/** The parts of a key event the zoom keys read. */
export interface ZoomKeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

/**
 * The zoom action of a key press inside the shell: Ctrl held and Alt not,
 * Shift either way; also for a key whose default another listener prevented.
 */
export function zoomKeyAction(e: ZoomKeyPress): ActionId | null {
  if (!e.ctrlKey || e.altKey) return null;
  if (e.key === "=" || e.key === "+" || e.code === "NumpadAdd") return "zoom_in";
  if (e.key === "-" || e.key === "_" || e.code === "NumpadSubtract") return "zoom_out";
  if (e.key === "0" || e.code === "Digit0" || e.code === "Numpad0") return "zoom_reset";
  return null;
}
