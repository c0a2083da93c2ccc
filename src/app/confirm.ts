import type { ConfirmChoice, ConfirmLabels, ConfirmRequest } from "../common/types";
// The window's one pending question. A new question replaces a pending one,
// whose flow is answered "cancel" so that it never hangs.

/**
 * The window's single question slot: asking shows it and resolves with the user's choice; answering
 * takes it off screen.
 */
export interface ConfirmQueue {
  askConfirm(message: string, labels?: ConfirmLabels): Promise<ConfirmChoice>;
  resolveConfirm(choice: ConfirmChoice): void;
  /** Whether a question is waiting for its answer. */
  pending(): boolean;
}

/**
 * An empty slot whose every change goes through `show`, which puts the request on screen or
 * takes it off with null; a question asked while another waits is shown before the other's
 * flow hears "cancel", so the slot is never seen empty in between.
 */
export function createConfirmQueue(show: (request: ConfirmRequest | null) => void): ConfirmQueue {
  let resolver: ((choice: ConfirmChoice) => void) | null = null;
  return {
    askConfirm(message, labels) {
      const replaced = resolver;
      const answer = new Promise<ConfirmChoice>((resolve) => {
        resolver = resolve;
      });
      show(labels ? { message, labels } : { message });
      replaced?.("cancel");
      return answer;
    },
    resolveConfirm(choice) {
      show(null);
      const resolve = resolver;
      resolver = null;
      resolve?.(choice);
    },
    pending: () => resolver !== null,
  };
}
