// The window's short messages, as the user sees them one after another.
import type { Session } from "./webdriver";

/** Records every toast the window shows from now on, in order, as `window.__toasts`. */
export const recordToasts = (session: Session) =>
  session.execute(`
    window.__toasts = [];
    let shown = null;
    const note = () => {
      const box = document.querySelector('.update-toast.notice');
      if (box !== shown && box) window.__toasts.push(box.textContent);
      shown = box;
    };
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true });`);

/** The toasts recorded so far. */
export const toasts = (session: Session) => session.execute<string[]>("return window.__toasts;");
