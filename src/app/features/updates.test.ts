// The update controller's state machine inside the shell, with a stand-in
// updater; and the progress percentage.
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Backend } from "../../backend";
import { demoBackend } from "../../backend/demo";
import {
  updatesNotSetUp,
  type UpdateDownloadEvent,
  type UpdateHandle,
  type UpdateStatus,
} from "../../common/types";
import { createWindow } from "./index";
import { progressPercent, type UpdateController } from "./updates";

const notSetUp = Symbol("not set up");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

test.each<[number, number | null, number | null]>([
  [5, null, null],
  [5, 0, null],
  [0, 10, 0],
  [1, 3, 33],
  [2, 3, 67],
  [1, 200, 1], // 0.5 rounds up
  [199, 400, 50], // 49.75
  [10, 10, 100],
  [30, 10, 100], // more than announced
])("%i of %s bytes is %s%%", (received, total, percent) => {
  expect(progressPercent(received, total)).toBe(percent);
});

class FakeHandle implements UpdateHandle {
  closed = 0;
  constructor(
    readonly version: string,
    readonly body: string | null,
    private readonly run: (onEvent: (e: UpdateDownloadEvent) => void) => Promise<void> = async () =>
      undefined,
  ) {}
  async close() {
    this.closed++;
  }
  downloadAndInstall(onEvent: (e: UpdateDownloadEvent) => void) {
    return this.run(onEvent);
  }
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe("inside the shell", () => {
  let calls: string[];
  // A string: the check fails with it; `notSetUp`: the program has no updater.
  let found: FakeHandle | null | string | typeof notSetUp;

  beforeEach(() => {
    calls = [];
    found = null;
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function makeWindow(overrides: Partial<Backend> = {}) {
    const backend: Backend = {
      ...demoBackend,
      native: true,
      claimUpdateCheck: async () => true,
      async checkForUpdate(timeoutMs) {
        calls.push(`check ${timeoutMs}`);
        if (found === notSetUp) return updatesNotSetUp;
        if (typeof found === "string") throw found;
        return found;
      },
      async listenUpdateProgress() {
        calls.push("listen");
        return () => undefined;
      },
      async downloadUpdate() {
        calls.push("download_update");
        return null;
      },
      async restartForUpdate() {
        calls.push("restart_for_update");
      },
      ...overrides,
    };
    const win = createWindow(backend, { editor: () => null, tree: () => null });
    const seen: UpdateStatus[] = [];
    win.store.subscribe(() => {
      const now = win.store.get().update;
      if (seen.at(-1) !== now) seen.push(now);
    });
    return { win, seen, status: () => win.store.get().update };
  }

  test("outside the shell the menu action does nothing", async () => {
    const { win, status } = makeWindow({ native: false });
    win.dispatchAction("check_updates");
    await flush();
    expect(calls).toEqual([]);
    expect(status()).toEqual({ kind: "idle" });
  });

  test.each<[string, FakeHandle | null | string | typeof notSetUp, UpdateStatus[]]>([
    ["nothing newer", null, [{ kind: "checking" }, { kind: "upToDate" }]],
    ["no updater in this build", notSetUp, [{ kind: "checking" }, { kind: "notSetUp" }]],
    [
      "a newer release",
      new FakeHandle("2.0.0", "Faster."),
      [{ kind: "checking" }, { kind: "available", version: "2.0.0", notes: "Faster." }],
    ],
    [
      "a time-out",
      "The update check timed out after 15000 ms",
      [
        { kind: "checking" },
        { kind: "error", message: "The update check timed out after 15000 ms" },
      ],
    ],
  ])("a requested check finding %s", async (_, answer, expected) => {
    found = answer;
    const { win, seen } = makeWindow();
    win.dispatchAction("check_updates");
    await flush();
    expect(calls).toEqual(["check 15000"]);
    expect(seen).toEqual(expected);
  });

  test.each<[string, FakeHandle | null | string | typeof notSetUp, UpdateStatus]>([
    ["nothing newer", null, { kind: "error", message: "earlier" }],
    ["no updater in this build", notSetUp, { kind: "error", message: "earlier" }],
    ["a failure", "offline", { kind: "error", message: "earlier" }],
    ["a newer release", new FakeHandle("2.0.0", null), { kind: "available", version: "2.0.0" }],
  ])("a silent check finding %s", async (_, answer, expected) => {
    found = answer;
    const { win, status } = makeWindow();
    win.store.update((s) => ({ ...s, update: { kind: "error", message: "earlier" } }));
    win.updates.controller.check(false);
    await flush();
    expect(status()).toEqual(expected);
  });

  test("a check that finds a release again releases the one kept", async () => {
    const first = new FakeHandle("2.0.0", null);
    const second = new FakeHandle("2.0.1", null);
    const { win, status } = makeWindow();
    found = first;
    win.updates.controller.check(true);
    await flush();
    win.updates.controller.dismiss();
    expect(status()).toEqual({ kind: "idle" });
    expect(first.closed).toBe(0); // Later keeps the handle
    found = second;
    win.updates.controller.check(false);
    await flush();
    expect(first.closed).toBe(1);
    expect(status()).toEqual({ kind: "available", version: "2.0.1" });
  });

  test("a release whose handle cannot be released stays installable", async () => {
    const first = new FakeHandle("2.0.0", null, async (onEvent) => {
      onEvent({ event: "Finished" });
    });
    first.close = async () => {
      first.closed++;
      if (first.closed === 1) throw "the handle is busy";
    };
    const second = new FakeHandle("2.0.1", null);
    const { win, status } = makeWindow();
    found = first;
    win.updates.controller.check(false);
    await flush();
    found = second;
    win.updates.controller.check(false);
    await flush();
    expect(second.closed).toBe(1);
    expect(status()).toEqual({ kind: "available", version: "2.0.0" });
    win.updates.controller.install();
    await flush();
    expect(status()).toEqual({ kind: "installed", version: "2.0.0" });
  });

  test("the window's claim is taken when it starts", async () => {
    const { win } = makeWindow();
    const stop = win.start();
    await flush();
    expect(win.store.get().updateClaimed).toBe(true);
    stop();
  });

  test("install without a release does nothing", async () => {
    const { win, seen } = makeWindow();
    win.updates.controller.install();
    await flush();
    expect(seen).toEqual([]);
    expect(calls).toEqual([]);
  });

  test("install downloads with progress and ends installed", async () => {
    const handle = new FakeHandle("2.0.0", null, async (onEvent) => {
      onEvent({ event: "Started", data: { contentLength: 10 } });
      onEvent({ event: "Progress", data: { chunkLength: 4 } });
      onEvent({ event: "Progress", data: { chunkLength: 6 } });
      onEvent({ event: "Finished" });
    });
    found = handle;
    const { win, seen } = makeWindow();
    win.updates.controller.check(true);
    await flush();
    seen.length = 0;
    calls.length = 0;
    win.updates.controller.install();
    await flush();
    expect(seen).toEqual([
      { kind: "downloading", percent: null },
      { kind: "downloading", percent: 40 },
      { kind: "downloading", percent: 100 },
      { kind: "installed", version: "2.0.0" },
    ]);
    expect(handle.closed).toBe(1);
    // The shell's updater does the download: the native download is not asked for.
    expect(calls).toEqual([]);
  });

  test("an install that fails shows the failure's text", async () => {
    const failure = "`Download request failed with status: 404 Not Found`";
    const handle = new FakeHandle("2.0.0", null, () => Promise.reject(failure));
    found = handle;
    const { win, status } = makeWindow();
    win.updates.controller.check(true);
    await flush();
    win.updates.controller.install();
    await flush();
    expect(status()).toEqual({ kind: "error", message: failure });
    expect(handle.closed).toBe(1);
  });

  test.each([true, false])(
    "with autoCheck %s a silent check runs 4 s after, once, and not after unmount",
    async (autoCheck) => {
      vi.useFakeTimers();
      found = new FakeHandle("2.0.0", null);
      const { win } = makeWindow();
      const { useUpdater } = await import("./updates");
      let controller: UpdateController | null = null;
      const Probe = ({ auto }: { auto: boolean }) => {
        controller = useUpdater(win.updates, win.store, auto);
        return null;
      };
      const root = createRoot(document.createElement("div"));
      act(() => root.render(createElement(Probe, { auto: autoCheck })));
      await act(() => vi.advanceTimersByTimeAsync(3999));
      expect(calls).toEqual([]);
      await act(() => vi.advanceTimersByTimeAsync(1));
      expect(calls).toEqual(autoCheck ? ["check 15000"] : []);
      expect(controller!.status).toEqual(
        autoCheck ? { kind: "available", version: "2.0.0" } : { kind: "idle" },
      );
      await act(() => vi.advanceTimersByTimeAsync(10000));
      expect(calls.length).toBe(autoCheck ? 1 : 0);
      // A window that goes away before the delay never checks.
      act(() => root.unmount());
      const again = createRoot(document.createElement("div"));
      act(() => again.render(createElement(Probe, { auto: true })));
      act(() => again.unmount());
      await act(() => vi.advanceTimersByTimeAsync(5000));
      expect(calls.length).toBe(autoCheck ? 1 : 0);
    },
  );

  test("restart asks the native side and leaves the notice as it was", async () => {
    const { win, status } = makeWindow();
    win.store.update((s) => ({ ...s, update: { kind: "installed", version: "2.0.0" } }));
    win.updates.controller.restart();
    await flush();
    expect(calls).toEqual(["restart_for_update"]);
    expect(status()).toEqual({ kind: "installed", version: "2.0.0" });
  });
});
