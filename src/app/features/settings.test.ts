// The settings feature of a window: zoom steps, their toast and saves, and
// following the records that other windows save.
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Backend } from "../../backend";
import { demoBackend } from "../../backend/demo";
import { defaultSettings, type Settings } from "../../common/wire";
import { createWindow } from "./index";

let saved: Settings[];
let settingsChanged: (settings: Settings) => void;
let win: ReturnType<typeof createWindow>;
let stop: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  saved = [];
  const backend: Backend = {
    ...demoBackend,
    native: true,
    loadSettings: async () => defaultSettings,
    saveSettings: async (s) => void saved.push(s),
    listenSettingsChanged: async (handler) => {
      settingsChanged = handler;
      return () => undefined;
    },
  };
  win = createWindow(backend, { editor: () => null, tree: () => null });
  stop = win.start();
  void win.subscriptions();
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

const zooms = () => saved.map((s) => s.zoom);

test("two zoom actions before anything renders step twice, each saved with its toast", () => {
  win.settings.actions.zoom_in();
  win.settings.actions.zoom_in();
  expect(zooms()).toEqual([1.1, 1.25]);
  expect(win.store.get().settings.zoom).toBe(1.25);
  expect(win.store.get().toast).toBe("Zoom 125%");
  vi.advanceTimersByTime(1199);
  expect(win.store.get().toast).toBe("Zoom 125%");
  vi.advanceTimersByTime(1);
  expect(win.store.get().toast).toBeNull();
});

test("at either end the factor stays, and is still saved and shown", () => {
  win.settings.setZoom(3);
  win.settings.actions.zoom_in();
  expect(zooms()).toEqual([3, 3]);
  expect(win.store.get().toast).toBe("Zoom 300%");
  win.settings.actions.zoom_reset();
  expect(zooms()).toEqual([3, 3, 1]);
  expect(win.store.get().toast).toBe("Zoom 100%");
});

test("the next step starts from a factor another window saved", () => {
  win.settings.actions.zoom_in();
  settingsChanged({ ...defaultSettings, zoom: 2 });
  win.settings.actions.zoom_out();
  expect(zooms()).toEqual([1.1, 1.75]);
});

test("a change keeps the rest of the record and saves all of it", () => {
  settingsChanged({ ...defaultSettings, theme: "dark", textWidth: "wide" });
  win.settings.updateSettings({ developerMode: true });
  expect(saved).toEqual([{ theme: "dark", developerMode: true, zoom: 1, textWidth: "wide" }]);
  expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  // "system" is shown resolved: the test page's scheme is light.
  settingsChanged({ ...defaultSettings });
  expect(document.documentElement.getAttribute("data-theme")).toBe("light");
});

test("the action settings opens the dialog; opening it again changes nothing", () => {
  win.dispatchAction("settings");
  expect(win.store.get().settingsOpen).toBe(true);
  const before = win.store.get();
  win.settings.showDialog();
  expect(win.store.get()).toBe(before);
  win.settings.closeDialog();
  expect(win.store.get().settingsOpen).toBe(false);
});
