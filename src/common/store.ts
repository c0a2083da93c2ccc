// A value that changes over time and tells its subscribers. The window's state
// lives in one, so a flow reads what the last change left, not what the last
// render saw; values that change with every key press (the counts) live in
// stores of their own, so only the views that show them render again.
import { useSyncExternalStore } from "react";

export interface Readable<T> {
  get(): T;
  /** Calls `listener` after every change; returns the unsubscribe. */
  subscribe(listener: () => void): () => void;
}

export interface Store<T> extends Readable<T> {
  /** Replaces the value with `change(value)`; subscribers hear of it when it differs. */
  update(change: (value: T) => T): void;
}

export function createStore<T>(initial: T): Store<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    update(change) {
      const next = change(value);
      if (Object.is(next, value)) return;
      value = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

/** The store's value, rendering the component again whenever it changes. */
export function useReadable<T>(store: Readable<T>): T {
  return useSyncExternalStore(store.subscribe, store.get);
}
