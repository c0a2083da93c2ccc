import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { attachDragRegions } from "./dragRegions";
import { FakeShell } from "../test/fakeShell";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("drag regions", () => {
  let shell: FakeShell;
  let detach: () => void;
  beforeEach(() => {
    shell = new FakeShell();
    window.__TAVRO_SHELL__ = shell;
    document.body.innerHTML =
      '<div id="bar" data-drag-region><button id="dot"></button></div><div id="plain"></div>';
    detach = attachDragRegions(document, "data-drag-region");
  });
  afterEach(() => {
    detach();
    delete window.__TAVRO_SHELL__;
  });

  const press = (id: string, init: MouseEventInit) =>
    document
      .getElementById(id)!
      .dispatchEvent(new MouseEvent("mousedown", { bubbles: true, ...init }));
  const move = (buttons: number) =>
    document.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, buttons }));

  it.each<[string, () => void, string[]]>([
    [
      "press and move on the region drags",
      () => (press("bar", { detail: 1 }), move(1)),
      ["shell:window_start_dragging"],
    ],
    [
      "a plain click does not drag",
      () => (
        press("bar", { detail: 1 }),
        document.dispatchEvent(new MouseEvent("mouseup")),
        move(0)
      ),
      [],
    ],
    [
      "a double click toggles maximised",
      () => (press("bar", { detail: 1 }), press("bar", { detail: 2 })),
      ["shell:window_toggle_maximize"],
    ],
    ["a child of the region does not drag", () => (press("dot", { detail: 1 }), move(1)), []],
    [
      "an element without the attribute does not drag",
      () => (press("plain", { detail: 1 }), move(1)),
      [],
    ],
    [
      "the secondary button does not drag",
      () => (press("bar", { button: 2, detail: 1 }), move(2)),
      [],
    ],
  ])("%s", async (_, act, expected) => {
    act();
    await flush();
    expect(shell.commands()).toEqual(expected);
  });
});
