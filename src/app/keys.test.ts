import { describe, expect, test } from "vitest";
import { shortcutOutcome, zoomKeyAction, type KeyPress, type ZoomKeyPress } from "./keys";

type Mods = Partial<Omit<KeyPress, "key">>;
const press = (key: string, mods: Mods = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  defaultPrevented: false,
  ...mods,
});

const shell = { native: true, developerMode: false };
const shellDev = { native: true, developerMode: true };
const browser = { native: false, developerMode: false };

describe("shortcut keys", () => {
  test.each([
    { key: "o", mods: { ctrlKey: true }, ctx: browser, outcome: "open" },
    { key: "O", mods: { ctrlKey: true, shiftKey: true }, ctx: browser, outcome: "open_folder" },
    { key: "s", mods: { metaKey: true }, ctx: shell, outcome: "save" },
    { key: "S", mods: { ctrlKey: true, shiftKey: true }, ctx: shell, outcome: "save_as" },
    { key: "n", mods: { ctrlKey: true }, ctx: browser, outcome: "new" },
    { key: "N", mods: { ctrlKey: true, shiftKey: true }, ctx: browser, outcome: "new_folder" },
    { key: "f", mods: { ctrlKey: true }, ctx: browser, outcome: "find" },
    { key: "F", mods: { ctrlKey: true, shiftKey: true }, ctx: browser, outcome: null },
    { key: "g", mods: { ctrlKey: true }, ctx: browser, outcome: "find_next" },
    { key: "G", mods: { ctrlKey: true, shiftKey: true }, ctx: browser, outcome: "find_prev" },
    { key: "e", mods: { ctrlKey: true }, ctx: browser, outcome: null },
    { key: "E", mods: { ctrlKey: true, shiftKey: true }, ctx: browser, outcome: "toggle_mode" },
    { key: "b", mods: { ctrlKey: true }, ctx: browser, outcome: "toggle_sidebar" },
    { key: ",", mods: { ctrlKey: true }, ctx: browser, outcome: "settings" },
    { key: ",", mods: { ctrlKey: true, shiftKey: true }, ctx: browser, outcome: "settings" },
    { key: "w", mods: { ctrlKey: true }, ctx: shell, outcome: "close" },
    { key: "w", mods: { ctrlKey: true }, ctx: browser, outcome: null },
    { key: "W", mods: { ctrlKey: true, shiftKey: true }, ctx: shell, outcome: null },
    { key: "s", mods: { ctrlKey: true, altKey: true }, ctx: browser, outcome: null },
    { key: "s", mods: {}, ctx: browser, outcome: null },
    { key: "s", mods: { shiftKey: true }, ctx: shell, outcome: null },
    { key: "s", mods: { ctrlKey: true, defaultPrevented: true }, ctx: shell, outcome: null },
    { key: "x", mods: { ctrlKey: true }, ctx: shell, outcome: null },
    // Reloading: swallowed inside the shell unless developer mode is on.
    { key: "F5", mods: {}, ctx: shell, outcome: "swallow" },
    { key: "F5", mods: { shiftKey: true, altKey: true }, ctx: shell, outcome: "swallow" },
    { key: "r", mods: { ctrlKey: true }, ctx: shell, outcome: "swallow" },
    { key: "R", mods: { ctrlKey: true, shiftKey: true }, ctx: shell, outcome: "swallow" },
    { key: "r", mods: { ctrlKey: true, defaultPrevented: true }, ctx: shell, outcome: "swallow" },
    { key: "F5", mods: {}, ctx: shellDev, outcome: null },
    { key: "r", mods: { ctrlKey: true }, ctx: shellDev, outcome: null },
    { key: "R", mods: { ctrlKey: true, shiftKey: true }, ctx: shellDev, outcome: null },
    { key: "F5", mods: {}, ctx: browser, outcome: null },
    { key: "r", mods: { ctrlKey: true }, ctx: browser, outcome: null },
    { key: "s", mods: { ctrlKey: true }, ctx: shellDev, outcome: "save" },
  ] as Array<{ key: string; mods: Mods; ctx: typeof shell; outcome: string | null }>)(
    "$key $mods native=$ctx.native dev=$ctx.developerMode → $outcome",
    ({ key, mods, ctx, outcome }) => {
      expect(shortcutOutcome(press(key, mods), ctx)).toBe(outcome);
    },
  );
});

describe("zoom keys", () => {
  type Zoom = Partial<ZoomKeyPress> & { key: string };
  const zoomPress = (e: Zoom): ZoomKeyPress => ({
    code: "",
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...e,
  });
  test.each<[Zoom, string | null]>([
    [{ key: "=", code: "Equal", ctrlKey: true }, "zoom_in"],
    [{ key: "+", code: "Equal", ctrlKey: true }, "zoom_in"],
    [{ key: "+", code: "NumpadAdd", ctrlKey: true }, "zoom_in"],
    [{ key: "-", code: "Minus", ctrlKey: true }, "zoom_out"],
    [{ key: "_", code: "Minus", ctrlKey: true }, "zoom_out"],
    [{ key: "-", code: "NumpadSubtract", ctrlKey: true }, "zoom_out"],
    [{ key: "0", code: "Digit0", ctrlKey: true }, "zoom_reset"],
    [{ key: "0", code: "Numpad0", ctrlKey: true }, "zoom_reset"],
    // The key codes count whatever the layout makes of the key.
    [{ key: "Add", code: "NumpadAdd", ctrlKey: true }, "zoom_in"],
    [{ key: "Subtract", code: "NumpadSubtract", ctrlKey: true }, "zoom_out"],
    [{ key: "à", code: "Digit0", ctrlKey: true }, "zoom_reset"],
    [{ key: "Insert", code: "Numpad0", ctrlKey: true }, "zoom_reset"],
    // Alt held, or no command modifier: nothing.
    [{ key: "=", code: "Equal", ctrlKey: true, altKey: true }, null],
    [{ key: "0", code: "Digit0", ctrlKey: true, altKey: true }, null],
    [{ key: "=", code: "Equal" }, null],
    [{ key: "-", code: "Minus", metaKey: true }, null],
    [{ key: "s", code: "KeyS", ctrlKey: true }, null],
  ])("%o gives %s", (e, action) => {
    expect(zoomKeyAction(zoomPress(e))).toBe(action);
  });
});
