// Updates: the window's update controller and the notice's state. The one
// window that wins the day's update-check claim checks silently a few seconds
// after it; Check for Updates checks on request. The shell's updater
// downloads and installs the release at once from the page. Restart then
// closes every window (each asks about its unsaved notes) and starts the new
// version.
import { useEffect } from "react";
import { useReadable, type Readable } from "../../common/store";
import { updatesNotSetUp, type UpdateHandle, type UpdateStatus } from "../../common/types";
import type { WindowState } from "../state";
import { feature, run, type FeatureEnv } from "./feature";

/** The update notice's slice of the window's state. */
export interface UpdatesState {
  update: UpdateStatus;
}

/** No check running and nothing to show. */
export const initialUpdatesState: UpdatesState = { update: { kind: "idle" } };

/** How long after start the claiming window runs its silent check. */
export const autoCheckDelayMs = 4000;
/** How long a check may wait for the release server before it fails. */
export const checkTimeoutMs = 15_000;

/** Bytes received of an announced size as a whole percentage (halves up, at most 100); null without a size. */
export function progressPercent(received: number, total: number | null): number | null {
  if (total === null || total === 0) return null;
  return Math.min(100, Math.round((received / total) * 100));
}

const errorText = (error: unknown): string =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

/**
 * What the update notice shows and can do; every operation returns at once and runs on by itself.
 */
export interface UpdateController {
  status: UpdateStatus;
  check(interactive: boolean): void;
  install(): void;
  restart(): void;
  dismiss(): void;
}

/**
 * The updates feature: checks (silently or on request), installs the release found last and
 * restarts into it. Outside the desktop shell a check does nothing.
 */
export function createUpdates(env: FeatureEnv) {
  const set = (update: UpdateStatus) => env.update((s) => ({ ...s, update }));
  // The release found last; a resource of the shell, released when replaced
  // and once installed. Not part of the state: changing it redraws nothing.
  let kept: UpdateHandle | null = null;

  async function check(interactive: boolean): Promise<void> {
    if (!env.backend.native) return;
    if (interactive) set({ kind: "checking" });
    try {
      const found = await env.backend.checkForUpdate(checkTimeoutMs);
      if (found === updatesNotSetUp) {
        if (interactive) set({ kind: "notSetUp" });
        return;
      }
      if (!found) {
        if (interactive) set({ kind: "upToDate" });
        return;
      }
      const previous = kept;
      kept = null;
      if (previous)
        await previous.close().catch((error: unknown) => {
          // The check fails, and the release already offered stays installable.
          kept ??= previous;
          found.close().catch(() => undefined);
          throw error;
        });
      kept = found;
      set({ kind: "available", version: found.version, notes: found.body ?? undefined });
    } catch (error) {
      if (interactive) set({ kind: "error", message: errorText(error) });
    }
  }

  async function installHere(handle: UpdateHandle): Promise<void> {
    let total: number | null = null;
    let received = 0;
    try {
      await handle.downloadAndInstall((e) => {
        if (e.event === "Started") total = e.data.contentLength;
        else if (e.event === "Progress") {
          received += e.data.chunkLength;
          set({ kind: "downloading", percent: progressPercent(received, total) });
        }
      });
      set({ kind: "installed", version: handle.version });
    } catch (error) {
      set({ kind: "error", message: errorText(error) });
    } finally {
      await handle.close().catch(() => undefined);
      if (kept === handle) kept = null;
    }
  }

  const controller = {
    check: (interactive: boolean) => run(check(interactive)),
    install() {
      const handle = kept;
      if (!handle) return;
      set({ kind: "downloading", percent: null });
      run(installHere(handle));
    },
    restart: () => run(env.backend.restartForUpdate()),
    dismiss: () => set({ kind: "idle" }),
  };

  return feature({
    controller,
    actions: { check_updates: () => controller.check(true) },
    start() {
      // The day's automatic check is claimed once, when the window starts.
      let up = true;
      env.backend.claimUpdateCheck().then(
        (claimed) => up && env.update((s) => ({ ...s, updateClaimed: claimed })),
        () => undefined,
      );
      return () => {
        up = false;
      };
    },
  });
}

/** The updates feature as `createUpdates` makes it. */
export type Updates = ReturnType<typeof createUpdates>;

/**
 * The window's update controller: its status, and its operations. While
 * `autoCheck` holds, a silent check runs once `autoCheckDelayMs` later; the
 * timer is dropped when `autoCheck` turns false or the window goes away.
 */
export function useUpdater(
  updates: Updates,
  store: Readable<WindowState>,
  autoCheck: boolean,
): UpdateController {
  const status = useReadable(store).update;
  useEffect(() => {
    if (!autoCheck) return;
    const timer = setTimeout(() => updates.controller.check(false), autoCheckDelayMs);
    return () => clearTimeout(timer);
  }, [autoCheck, updates]);
  return { status, ...updates.controller };
}
