// The toast's timer: each toast replaces the shown one and gets its own full time.

/** The window's one toast: showing replaces any shown text; `dispose` drops the pending hide. */
export interface Toast {
  showToast(text: string, ms?: number): void;
  dispose(): void;
}

/**
 * A toast that shows through `set` (a text, or null to hide it); each `showToast` restarts the
 * hide timer, 6 s unless `ms` says otherwise.
 */
export function createToast(set: (text: string | null) => void): Toast {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    showToast(text, ms = 6000) {
      set(text);
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        set(null);
      }, ms);
    },
    dispose() {
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
