// The controller inside the shell, driven through a fake of the shell's
// page-side global: menu events, keys, settings events and the window title.
import { undo } from "@codemirror/commands";
import { EditorView } from "@codemirror/view";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, onTestFinished, test, vi } from "vitest";
import { nativeBackend } from "../backend/native";
import { FakeShell } from "../test/fakeShell";
import { App } from "./App";

// The editor is loaded on demand in the page; here it is simply there.
vi.mock("../workspace/LazyEditor", async () => ({
  LazyEditor: (await import("../editor")).Editor,
  preloadEditor: () => undefined,
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let shell: FakeShell;
let root: Root;
let files: Map<string, string>;

beforeEach(async () => {
  shell = new FakeShell();
  files = new Map([["/notes/a.md", "one\r\ntwo\r\n"]]);
  shell.answers.set("shell:dialog_open", () => "/notes/a.md");
  shell.answers.set("read_file", (args) => ({
    text: files.get(args.path as string),
    writable: true,
    eol: "\r\n",
  }));
  shell.answers.set("save_file", (args) => {
    files.set(args.path as string, args.text as string);
    return null;
  });
  shell.answers.set("load_settings", () => ({ theme: "dark", textWidth: "narrow" }));
  shell.answers.set("load_recents", () => []);
  window.__TAVRO_SHELL__ = shell;
  // The shell's page-side modules load on first use; load them before the page needs them.
  await Promise.all([
    import("../shell/dialogs"),
    import("../shell/window"),
    import("../shell/events"),
  ]);
  const container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<App backend={nativeBackend} />));
  // The shell's page-side modules load on first use; wait for the subscriptions.
  await settleUntil(() => shell.listeners("settings-changed") > 0);
});

afterEach(() => {
  act(() => root.unmount());
  delete window.__TAVRO_SHELL__;
  document.body.innerHTML = "";
  document.documentElement.removeAttribute("data-theme");
});

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

/**
 * Lets the page run until `ready` holds: the page's own timers and frames run
 * meanwhile, however slowly a loaded machine runs them (bounded at 10 s).
 */
async function settleUntil(ready: () => boolean) {
  const giveUp = Date.now() + 10_000;
  while (!ready() && Date.now() < giveUp) await settle();
}

/**
 * Sends a menu action and lets it finish; a note it opens takes keys once its
 * "Opening…" notice is gone (after the note is painted).
 */
async function menu(id: string) {
  await act(async () => shell.emit("menu", id));
  await settle();
  await settleUntil(() => document.querySelector(".opening-scrim") === null);
}

function editor(): EditorView {
  return EditorView.findFromDOM(document.querySelector<HTMLElement>(".cm-editor")!)!;
}

function type(text: string) {
  const view = editor();
  act(() => view.dispatch({ changes: { from: 0, insert: text }, userEvent: "input.type" }));
}

const titles = () =>
  shell.calls.filter((c) => c.cmd === "shell:window_set_title").map((c) => c.args.title);
const saves = () => shell.calls.filter((c) => c.cmd === "save_file").map((c) => c.args);

describe("App inside the shell", () => {
  test("the menu opens, marks and saves a note; the title follows", async () => {
    // The repeat gate reads performance.now(); held still, every action here
    // arrives "at once", however slowly the machine runs the test.
    const clock = vi.spyOn(performance, "now").mockReturnValue(1000);
    onTestFinished(() => clock.mockRestore());
    expect(document.title).toBe("Tavro");
    expect(document.querySelector(".recents-empty")?.textContent).toBe(
      "Nothing yet — open a file or folder to begin.",
    );
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    await menu("open");
    expect(document.title).toBe("a.md — Tavro");
    expect(document.querySelector(".status-left")?.textContent).toBe("Saved");
    type("x");
    expect(document.title).toBe("• a.md — Tavro");
    await menu("save");
    expect(saves()).toEqual([{ path: "/notes/a.md", text: "xone\ntwo\n", eol: "\r\n" }]);
    expect(document.title).toBe("a.md — Tavro");
    expect(titles()).toEqual(["Tavro", "a.md — Tavro", "• a.md — Tavro", "a.md — Tavro"]);
    // The same action arriving again at once (accelerator and key) is dropped.
    type("y");
    await menu("save");
    expect(saves()).toHaveLength(1);
    // A different id in between makes the next save count as new.
    await menu("no_such_action");
    await menu("save");
    expect(saves()).toHaveLength(2);
  });

  test("every key typed reaches the save; the counts follow the keys; typing back clears the mark", async () => {
    await menu("open");
    const counts = () => document.querySelector(".status-right > span")?.textContent;
    expect(counts()).toBe("2 words");
    type("z");
    expect(document.title).toBe("• a.md — Tavro");
    act(() => editor().dispatch({ changes: { from: 0, to: 1 } }));
    expect(document.title).toBe("a.md — Tavro");
    for (const word of ["one ", "two "]) type(word);
    expect(counts()).toBe("4 words");
    await menu("save");
    expect(saves()).toEqual([{ path: "/notes/a.md", text: "two one one\ntwo\n", eol: "\r\n" }]);
    expect(document.title).toBe("a.md — Tavro");
  });

  test("window keys: Ctrl+S saves, the reload keys are swallowed, Ctrl+Shift+E switches mode", async () => {
    await menu("open");
    type("x");
    const key = (init: KeyboardEventInit) => {
      const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
      act(() => {
        document.body.dispatchEvent(e);
      });
      return e.defaultPrevented;
    };
    expect(key({ key: "s", ctrlKey: true })).toBe(true);
    await settle();
    expect(saves()).toHaveLength(1);
    expect(key({ key: "F5" })).toBe(true);
    expect(key({ key: "r", ctrlKey: true })).toBe(true);
    expect(key({ key: "q", ctrlKey: true })).toBe(false);
    const pressed = () => document.querySelector(".toggle [aria-pressed='true']")?.textContent;
    expect(pressed()).toBe("Aa");
    expect(key({ key: "E", ctrlKey: true, shiftKey: true })).toBe(true);
    expect(pressed()).toBe("</>");
  });

  test("undo reaches the edits made before Save As gave the note a new path", async () => {
    shell.answers.set("shell:dialog_save", () => "/notes/b.md");
    await menu("open");
    type("x");
    await menu("save_as");
    expect(saves()).toEqual([{ path: "/notes/b.md", text: "xone\ntwo\n", eol: "\r\n" }]);
    expect(document.title).toBe("b.md — Tavro");
    act(() => void undo(editor()));
    expect(editor().state.doc.toString()).toBe("one\ntwo\n");
    expect(document.title).toBe("• b.md — Tavro");
  });

  test("files dropped from another program open on the welcome screen only, the first of them", async () => {
    files.set("/notes/b.md", "bee\r\n");
    const reads = () => shell.calls.filter((c) => c.cmd === "read_file").map((c) => c.args.path);
    await settleUntil(() => shell.listeners("tavro://files-dropped") > 0);
    await act(async () => shell.emit("tavro://files-dropped", ["/notes/a.md", "/notes/b.md"]));
    await settleUntil(() => document.querySelector(".opening-scrim") === null);
    expect(document.title).toBe("a.md — Tavro");
    expect(document.querySelector(".cm-content")?.textContent).toBe("onetwo");
    // A note shows: a drop on it opens nothing.
    await act(async () => shell.emit("tavro://files-dropped", ["/notes/b.md"]));
    await settle();
    expect(reads()).toEqual(["/notes/a.md"]);
    expect(document.title).toBe("a.md — Tavro");
  });

  test("settings from another window set the text width and theme", async () => {
    await menu("open");
    expect(document.querySelector(".editor-scroll")?.getAttribute("data-width")).toBe("narrow");
    await act(async () => shell.emit("settings-changed", { textWidth: "wide" }));
    expect(document.querySelector(".editor-scroll")?.getAttribute("data-width")).toBe("wide");
    // The payload is laid over the defaults: the theme not given is "system",
    // shown resolved by the test page's light scheme.
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });
});

describe("settings inside the shell", () => {
  const key = (init: KeyboardEventInit) => {
    const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    act(() => void document.body.dispatchEvent(e));
    return e.defaultPrevented;
  };
  const savedSettings = () =>
    shell.calls.filter((c) => c.cmd === "save_settings").map((c) => c.args.settings);

  test("the dialog round trip: Ctrl+, opens it, a theme is saved and followed, Escape closes", async () => {
    // Held still, the repeat gate's clock sees the menu's "settings" below
    // arrive within its window of Ctrl+, however slowly the machine runs.
    const clock = vi.spyOn(performance, "now").mockReturnValue(1000);
    onTestFinished(() => clock.mockRestore());
    shell.answers.set("save_settings", () => null);
    shell.answers.set("default_app_status", () => ({ method: "set", isDefault: false }));
    expect(key({ key: ",", ctrlKey: true })).toBe(true);
    await settle();
    expect(document.querySelector("[role='dialog'] .settings-title")?.textContent).toBe("Settings");
    expect(document.querySelector(".settings-row .btn")?.textContent).toBe("Make Default");
    const on = () => document.querySelector(".segment.on")?.textContent;
    expect(on()).toBe("Dark");

    await act(async () => document.querySelector<HTMLElement>(".segment")!.click());
    expect(savedSettings()).toEqual([
      { theme: "system", developerMode: false, zoom: 1, textWidth: "narrow" },
    ]);
    expect(on()).toBe("System");
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    // Another window chooses Light: this one's dialog and theme follow.
    await act(async () => shell.emit("settings-changed", { theme: "light" }));
    expect(on()).toBe("Light");
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");

    key({ key: "Escape" });
    expect(document.querySelector("[role='dialog']")).toBeNull();
    // The menu's "settings" right after Ctrl+, is the same action arriving twice.
    await menu("settings");
    expect(document.querySelector("[role='dialog']")).toBeNull();
    await menu("toggle_sidebar");
    await menu("settings");
    expect(document.querySelector(".segment.on")?.textContent).toBe("Light");
  });

  test("the zoom keys step and save the zoom with a toast, even when already handled", async () => {
    shell.answers.set("save_settings", () => null);
    expect(key({ key: "=", code: "Equal", ctrlKey: true })).toBe(true);
    expect(document.querySelector(".update-toast-title")?.textContent).toBe("Zoom 110%");
    expect(key({ key: "=", code: "Equal", ctrlKey: true, altKey: true })).toBe(false);
    const prevent = (e: Event) => e.preventDefault();
    document.body.addEventListener("keydown", prevent);
    key({ key: "-", code: "Minus", ctrlKey: true });
    document.body.removeEventListener("keydown", prevent);
    await settle();
    expect(savedSettings().map((s) => (s as { zoom: number }).zoom)).toEqual([1.1, 1]);
    expect(document.querySelector(".update-toast-title")?.textContent).toBe("Zoom 100%");
  });
});
