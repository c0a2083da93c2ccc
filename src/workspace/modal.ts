// What makes a dialog modal to the keyboard as well as to the mouse: the
// page behind it inert, the focus kept inside it and cycled by Tab.
import { useLayoutEffect, type RefObject } from "react";

/**
 * Makes every child of the body except `keep` inert, so that nothing behind
 * a dialog can take the focus, the pointer or typed text, including what
 * mounts there while the dialog is shown. Returns the undo, which leaves
 * alone what was inert before.
 */
export function inertOutside(keep: Element): () => void {
  const made = [...document.body.children].filter(
    (el): el is HTMLElement => el !== keep && el instanceof HTMLElement && !el.inert,
  );
  for (const el of made) el.setAttribute("inert", "");
  return () => {
    for (const el of made) el.removeAttribute("inert");
  };
}

const focusable = (box: HTMLElement) =>
  [
    ...box.querySelectorAll<HTMLElement>("button, [href], input, select, textarea, [tabindex]"),
  ].filter((el) => !(el as HTMLButtonElement).disabled && el.tabIndex >= 0);

/**
 * Moves the focus for a Tab key pressed inside `box`: to the next focusable
 * element of the box, or the previous one with Shift, wrapping at either end.
 * Returns whether it took the key.
 */
export function cycleFocus(box: HTMLElement, event: KeyboardEvent): boolean {
  if (event.key !== "Tab" || event.ctrlKey || event.altKey || event.metaKey) return false;
  const items = focusable(box);
  if (items.length === 0) return false;
  const at = items.indexOf(document.activeElement as HTMLElement);
  const step = event.shiftKey ? -1 : 1;
  const next = at < 0 ? (event.shiftKey ? items.length - 1 : 0) : at + step;
  items[(next + items.length) % items.length].focus();
  return true;
}

/**
 * Keeps the focus inside `box` while it is shown: whatever takes the focus
 * outside it (an editor that mounts and focuses itself, say) hands it back to
 * `home`. Returns the undo.
 */
export function holdFocus(box: HTMLElement, home: () => HTMLElement | null): () => void {
  const onFocusIn = (e: FocusEvent) => {
    if (e.target instanceof Node && !box.contains(e.target)) home()?.focus();
  };
  document.addEventListener("focusin", onFocusIn, true);
  return () => document.removeEventListener("focusin", onFocusIn, true);
}

/**
 * While the dialog is mounted: everything outside `scrim` inert, the focus
 * given to `home` and kept inside `box`; afterwards the focus returns to
 * where it was. Runs before the browser paints or any frame callback runs,
 * so that an editor mounting in the same update never gets the keyboard.
 */
export function useModal(
  scrim: RefObject<HTMLElement | null>,
  box: RefObject<HTMLElement | null>,
  home: RefObject<HTMLElement | null>,
): void {
  useLayoutEffect(() => {
    const before = document.activeElement;
    const restore = inertOutside(scrim.current!);
    const release = holdFocus(box.current!, () => home.current);
    home.current?.focus();
    return () => {
      release();
      restore();
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [scrim, box, home]);
}
