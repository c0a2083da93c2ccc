// A window's start: the start-up query, `window_ready` once "open-paths" is
// held, and the report of its documents, against a recording backend.
import { afterEach, describe, expect, test, vi } from "vitest";
import type { Backend } from "../../../backend";
import { demoBackend } from "../../../backend/demo";
import { createWindow } from "../index";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

/** A window inside the shell on a backend that records the calls this feature makes. */
function harness(search: string, overrides: Partial<Backend> = {}) {
  window.history.replaceState(null, "", "/" + search);
  const calls: string[] = [];
  const backend: Backend = {
    ...demoBackend,
    native: true,
    readFile: async (path) => ({ text: `# ${path}\n`, writable: true, eol: "\n" }),
    async openNewWindow(query) {
      calls.push(`openNewWindow ${query}`);
    },
    async reportWindowDocs(root, docs) {
      calls.push(`report ${JSON.stringify([root, docs])}`);
    },
    async setWatch(root, files) {
      calls.push(`watch ${JSON.stringify([root, files])}`);
    },
    async windowReady() {
      calls.push("windowReady");
      return [];
    },
    async pickFile() {
      calls.push("pickFile");
      return null;
    },
    ...overrides,
  };
  const win = createWindow(backend, { editor: () => null, tree: () => null });
  const stop = win.start();
  const subscriptions = win.subscriptions();
  return { win, calls, stop, subscriptions };
}

afterEach(() => window.history.replaceState(null, "", "/"));

describe("the subscriptions", () => {
  test("window_ready is called once open-paths is held, and its paths are routed", async () => {
    const held = deferred<() => void>();
    let route: ((paths: string[]) => void) | null = null;
    const h = harness("", {
      listenOpenPaths(handler) {
        route = handler;
        return held.promise;
      },
      async windowReady() {
        h.calls.push("windowReady");
        return ["/n/x.md", "/n/y.md"];
      },
    });
    await flush();
    expect(h.calls).not.toContain("windowReady");
    expect(route).not.toBeNull();
    held.resolve(() => undefined);
    await flush();
    await flush();
    expect(h.calls.filter((c) => c === "windowReady")).toHaveLength(1);
    // The window was empty: x.md opens here, y.md in a window of its own.
    expect(h.win.store.get().docs.map((d) => d.path)).toEqual(["/n/x.md"]);
    expect(h.calls).toContain("openNewWindow ?open=%2Fn%2Fy.md");
    h.stop();
  });

  test("a page stopped before open-paths is held never calls window_ready", async () => {
    const held = deferred<() => void>();
    const h = harness("", { listenOpenPaths: () => held.promise });
    h.stop();
    held.resolve(() => undefined);
    await flush();
    expect(h.calls).not.toContain("windowReady");
  });
});

describe("the start-up query and the report", () => {
  test("the first report is no folder and no documents, sent before the watch", async () => {
    const h = harness("");
    await flush();
    expect(h.calls.slice(0, 2)).toEqual(["report [null,[]]", "watch [null,[]]"]);
    h.stop();
  });

  test("a start-up open in flight counts as a document: a path handed over meanwhile goes elsewhere", async () => {
    const read = deferred<void>();
    let route: (paths: string[]) => void = () => undefined;
    const path = "/n/100% done.md";
    const h = harness("?open=" + encodeURIComponent(path), {
      async readFile(p) {
        await read.promise;
        return { text: `# ${p}\n`, writable: true, eol: "\n" };
      },
      async listenOpenPaths(handler) {
        route = handler;
        return () => undefined;
      },
    });
    await flush();
    expect(h.calls).toContain(`report ${JSON.stringify([null, [path]])}`);
    expect(h.calls).not.toContain("report [null,[]]");
    route(["/n/other.md"]);
    expect(h.calls).toContain("openNewWindow ?open=%2Fn%2Fother.md");
    read.resolve();
    await flush();
    expect(h.win.store.get().docs.map((d) => d.path)).toEqual([path]);
    // The open ends once the note is painted.
    await vi.waitFor(() => expect(h.win.store.get().startupOpen).toBeNull());
    // The report stands as it was: nothing new is sent.
    expect(h.calls.filter((c) => c.startsWith("report"))).toHaveLength(1);
    h.stop();
  });

  test("new and settings start with an untitled note in source mode and the dialog shown", async () => {
    const h = harness("?new=1&settings=1");
    const state = h.win.store.get();
    expect(state.docs.map((d) => d.name)).toEqual(["Untitled.md"]);
    expect(state.mode).toBe("code");
    expect(state.settingsOpen).toBe(true);
    await flush();
    // An untitled note has no file: the report stays empty.
    expect(h.calls.filter((c) => c.startsWith("report"))).toEqual(["report [null,[]]"]);
    h.stop();
  });

  test("pick=file shows the open dialog; cancelling it leaves the welcome screen", async () => {
    const h = harness("?pick=file");
    await flush();
    expect(h.calls).toContain("pickFile");
    expect(h.win.store.get().docs).toEqual([]);
    h.stop();
  });

  test("the query is carried out once however often the window starts", async () => {
    const h = harness("?pick=file");
    h.stop();
    const again = h.win.start();
    await flush();
    expect(h.calls.filter((c) => c === "pickFile")).toHaveLength(1);
    again();
  });
});

describe("the watch of a folder", () => {
  const root = { path: "/n", name: "n", dir: true, children: [] };

  test("a newly shown folder is watched only after the window painted, and the last request holds", async () => {
    const h = harness("");
    await flush();
    h.calls.length = 0;
    h.win.store.update((s) => ({ ...s, root }));
    // The report goes at once; the folder's watch waits for the frame.
    expect(h.calls).toEqual(['report ["/n",[]]']);
    // Closed again before that frame: its watch is sent after the folder's.
    h.win.store.update((s) => ({ ...s, root: null }));
    expect(h.calls).toEqual(['report ["/n",[]]', "report [null,[]]"]);
    await vi.waitFor(() => expect(h.calls.filter((c) => c.startsWith("watch"))).toHaveLength(2));
    expect(h.calls.filter((c) => c.startsWith("watch"))).toEqual([
      'watch ["/n",[]]',
      "watch [null,[]]",
    ]);
    h.stop();
  });

  test("a shown folder that goes is watched for its return at once", async () => {
    const h = harness("");
    h.win.store.update((s) => ({ ...s, root }));
    await vi.waitFor(() => expect(h.calls).toContain('watch ["/n",[]]'));
    h.calls.length = 0;
    h.win.store.update((s) => ({ ...s, rootGone: true }));
    expect(h.calls).toEqual(['report ["/n",[]]', 'watch [null,["/"]]']);
    h.stop();
  });
});
