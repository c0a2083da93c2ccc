// The update notice: its texts, progress bar and buttons for every status,
// and the up-to-date notice closing itself.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { UpdateStatus } from "../common/types";
import { UpdateToast } from "./UpdateToast";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Drawn {
  title: string | undefined;
  message: string | null;
  bar: string | null; // the bar's classes and its span's width
  buttons: string[]; // label, "*" marking a primary one
}

const available = "Download and install it now? You can keep working meanwhile.";

const cases: [string, UpdateStatus, Drawn][] = [
  [
    "checking",
    { kind: "checking" },
    { title: "Checking for updates…", message: null, bar: null, buttons: [] },
  ],
  [
    "up to date",
    { kind: "upToDate" },
    { title: "Tavro is up to date", message: null, bar: null, buttons: [] },
  ],
  [
    "not set up",
    { kind: "notSetUp" },
    { title: "Updates are not set up in this build.", message: null, bar: null, buttons: [] },
  ],
  [
    "available with notes",
    { kind: "available", version: "2.0.0", notes: "  Faster.\nSmaller.\n " },
    {
      title: "Tavro 2.0.0 is available",
      message: "Faster.\nSmaller.",
      bar: null,
      buttons: ["Later", "Install*"],
    },
  ],
  [
    "available with blank notes",
    { kind: "available", version: "2.0.0", notes: " \n" },
    {
      title: "Tavro 2.0.0 is available",
      message: available,
      bar: null,
      buttons: ["Later", "Install*"],
    },
  ],
  [
    "available without notes",
    { kind: "available", version: "2.0.0" },
    {
      title: "Tavro 2.0.0 is available",
      message: available,
      bar: null,
      buttons: ["Later", "Install*"],
    },
  ],
  [
    "downloading without a size",
    { kind: "downloading", percent: null },
    {
      title: "Downloading update…",
      message: null,
      bar: "update-toast-bar indeterminate ",
      buttons: [],
    },
  ],
  [
    "downloading",
    { kind: "downloading", percent: 42 },
    { title: "Downloading update…", message: "42%", bar: "update-toast-bar 42%", buttons: [] },
  ],
  [
    "installed",
    { kind: "installed", version: "2.0.0" },
    {
      title: "Tavro 2.0.0 is installed",
      message: "Restart to start using it. Unsaved changes will be prompted for first.",
      bar: null,
      buttons: ["Later", "Restart*"],
    },
  ],
  [
    "error",
    { kind: "error", message: "The signature verification failed" },
    {
      title: "Update failed",
      message: "The signature verification failed",
      bar: null,
      buttons: ["Dismiss"],
    },
  ],
];

describe("the update notice", () => {
  let root: Root;
  let container: HTMLElement;
  const pressed: string[] = [];
  const props = {
    onInstall: () => pressed.push("install"),
    onRestart: () => pressed.push("restart"),
    onDismiss: () => pressed.push("dismiss"),
  };

  beforeEach(() => {
    container = document.createElement("div");
    document.body.appendChild(container);
    root = createRoot(container);
    pressed.length = 0;
  });
  afterEach(() => {
    act(() => root.unmount());
    document.body.innerHTML = "";
    vi.useRealTimers();
  });

  const show = (status: UpdateStatus) =>
    act(() => root.render(<UpdateToast status={status} {...props} />));

  function drawn(): Drawn {
    const bar = container.querySelector(".update-toast-bar");
    return {
      title: container.querySelector(".update-toast-title")?.textContent ?? undefined,
      message: container.querySelector(".update-toast-msg")?.textContent ?? null,
      bar: bar && `${bar.className} ${bar.querySelector("span")!.style.width}`,
      buttons: [...container.querySelectorAll("button")].map(
        (b) => b.textContent! + (b.className === "btn primary" ? "*" : ""),
      ),
    };
  }

  test.each(cases)("%s", (_, status, expected) => {
    show(status);
    expect(drawn()).toEqual(expected);
    const box = container.querySelector(".update-toast")!;
    expect([box.getAttribute("role"), box.getAttribute("aria-live")]).toEqual(["status", "polite"]);
  });

  test("idle draws nothing", () => {
    show({ kind: "idle" });
    expect(container.innerHTML).toBe("");
  });

  test("the buttons answer their callbacks", () => {
    show({ kind: "available", version: "2.0.0" });
    for (const b of container.querySelectorAll("button")) act(() => b.click());
    show({ kind: "installed", version: "2.0.0" });
    for (const b of container.querySelectorAll("button")) act(() => b.click());
    expect(pressed).toEqual(["dismiss", "install", "dismiss", "restart"]);
  });

  test.each<UpdateStatus>([{ kind: "upToDate" }, { kind: "notSetUp" }])(
    "the $kind notice closes itself after 4 s",
    (status) => {
      vi.useFakeTimers();
      show(status);
      act(() => vi.advanceTimersByTime(3999));
      expect(pressed).toEqual([]);
      act(() => vi.advanceTimersByTime(1));
      expect(pressed).toEqual(["dismiss"]);
    },
  );

  test("the up-to-date notice closes itself after 4 s, unless it changed first", () => {
    vi.useFakeTimers();
    show({ kind: "upToDate" });
    act(() => vi.advanceTimersByTime(3999));
    expect(pressed).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(pressed).toEqual(["dismiss"]);
    show({ kind: "idle" });
    pressed.length = 0;
    show({ kind: "upToDate" });
    act(() => vi.advanceTimersByTime(2000));
    show({ kind: "checking" });
    act(() => vi.advanceTimersByTime(5000));
    expect(pressed).toEqual([]);
  });
});
