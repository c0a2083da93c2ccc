// The window's actions by id, and the gate that drops the second arrival of
// one user action (a menu accelerator and the page's own key both fire).

/** Every action id the menu, the keys and the views may send; anything else is ignored. */
export const actionIds = [
  "new",
  "new_folder",
  "open",
  "open_folder",
  "save",
  "save_as",
  "close",
  "export_pdf",
  "export_html",
  "export_copy",
  "find",
  "find_next",
  "find_prev",
  "toggle_mode",
  "toggle_sidebar",
  "check_updates",
  "settings",
  "zoom_in",
  "zoom_out",
  "zoom_reset",
] as const;

/** An action the window knows; ids from outside become one only through `isActionId`. */
export type ActionId = (typeof actionIds)[number];

const known = new Set<string>(actionIds);

/** Whether an id received from outside (the menu, a key) names a known action. */
export const isActionId = (id: string): id is ActionId => known.has(id);

/** Zoom and find steps are meant to repeat quickly; everything else is held for 400 ms. */
export function repeatWindowMs(id: string): number {
  return id.startsWith("zoom_") || id.startsWith("find_") ? 60 : 400;
}

/** Drops the second arrival of the same action fired twice by one user gesture. */
export interface ActionGate {
  /** True when the action runs; a repeat of the last accepted id inside `windowMs` is refused. */
  acceptAction(id: string, windowMs?: number): boolean;
}

/**
 * A gate with nothing accepted yet, so the first arrival of any action runs. `now` must be a
 * monotonic clock in milliseconds: a wall clock set back would hold an action for longer.
 */
export function createActionGate(now: () => number = () => performance.now()): ActionGate {
  let last = { id: "", at: 0 };
  return {
    acceptAction(id, windowMs = 400) {
      const at = now();
      if (id === last.id && at - last.at < windowMs) return false;
      last = { id, at };
      return true;
    },
  };
}
