// What a feature of the window is given, and what it hands back. A feature
// owns a slice of the window's state and the actions that change it; the
// window (index.ts) gives every feature the same environment and joins them.
import type { Backend, Unsubscribe } from "../../backend";
import type { FileTreeHandle } from "../../common/types";
import type { EditorHandle } from "../../editor";
import type { ActionId } from "../actions";
import type { WindowState } from "../state";

/** The same environment every feature of a window is given. */
export interface FeatureEnv {
  backend: Backend;
  /** The window's state as the last change left it, the shown document's latest text included. */
  state(): WindowState;
  /** Applies a change to the state current at that moment. */
  update(change: (state: WindowState) => WindowState): void;
  /**
   * Calls `effect` with the selected value now and whenever a change of the
   * state changes it; returns the function that stops watching.
   */
  watch<T>(select: (state: WindowState) => T, effect: (value: T) => void): () => void;
  /** The editor while a document is shown. */
  editor(): EditorHandle | null;
  /** The sidebar's tree while it is shown. */
  tree(): FileTreeHandle | null;
}

/** The parts of a feature the window joins; everything is optional. */
export interface Feature {
  /** The menu and key actions this feature answers. */
  actions?: Partial<Record<ActionId, () => void>>;
  /** Runs once the window's page is up; returns what undoes it. */
  start?(): () => void;
  /** The native side's events it listens to while the page is up. */
  subscribe?(): Promise<Unsubscribe>[];
}

/** Checks a feature's shape and keeps everything else it hands back. */
export const feature = <T extends Feature>(parts: T): T => parts;

/** A flow runs on by itself; a failure ends it and is only logged. */
export function run(flow: Promise<unknown> | void): void {
  flow?.catch((error: unknown) => console.error(error));
}

/**
 * Resolves once the window has painted its last change and the input that
 * arrived meanwhile was handled (soon, when it paints nothing: a hidden
 * window gets no frames).
 */
export function painted(): Promise<void> {
  return new Promise((resolve) => {
    const late = setTimeout(resolve, 300);
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        clearTimeout(late);
        setTimeout(resolve, 0);
      }),
    );
  });
}
