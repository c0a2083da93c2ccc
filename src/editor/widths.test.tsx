import { EditorView } from "@codemirror/view";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeAll, expect, test } from "vitest";
import { Editor } from "./Editor";
import type { EditorMode } from "./types";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeAll(() => {
  const style = document.createElement("style");
  // The test runner does not load stylesheets; the page bundles this one.
  style.textContent = readFileSync(join(import.meta.dirname, "editor.css"), "utf8");
  document.head.appendChild(style);
});

afterEach(() => {
  document.body.innerHTML = "";
});

// The element around the editor carries the width setting, as the workspace
// layout renders it.
function mountIn(width: string, mode: EditorMode) {
  const scroll = document.createElement("div");
  scroll.className = "editor-scroll";
  scroll.setAttribute("data-width", width);
  document.body.appendChild(scroll);
  const root = createRoot(scroll);
  const render = (m: EditorMode) =>
    act(() =>
      root.render(
        <Editor
          docKey="a.md"
          value="text"
          mode={m}
          editable
          onChange={() => {}}
          onSave={() => {}}
        />,
      ),
    );
  render(mode);
  const view = EditorView.findFromDOM(scroll.querySelector<HTMLElement>(".cm-editor")!)!;
  const measure = () => {
    const content = getComputedStyle(view.contentDOM);
    return { maxWidth: content.maxWidth, fontSize: content.fontSize };
  };
  return { view, measure, render, unmount: () => act(() => root.unmount()) };
}

test.each([
  { width: "narrow", mode: "rendered", maxWidth: "640px", fontSize: "15px" },
  { width: "narrow", mode: "code", maxWidth: "600px", fontSize: "13px" },
  { width: "wide", mode: "rendered", maxWidth: "880px", fontSize: "15px" },
  { width: "wide", mode: "code", maxWidth: "880px", fontSize: "13px" },
  { width: "full", mode: "rendered", maxWidth: "calc(100cqw - 64px)", fontSize: "15px" },
  { width: "full", mode: "code", maxWidth: "calc(100cqw - 64px)", fontSize: "13px" },
] as const)(
  "text column with width $width in $mode mode",
  ({ width, mode, maxWidth, fontSize }) => {
    const { measure, unmount } = mountIn(width, mode);
    // The measure, kept 32px clear of each side of the scroller.
    expect(measure()).toEqual({ maxWidth: `min(${maxWidth}, 100cqw - 64px)`, fontSize });
    unmount();
  },
);

test("switching the mode changes the narrow measure", () => {
  const { view, measure, render, unmount } = mountIn("narrow", "rendered");
  expect(measure().maxWidth).toBe("min(640px, 100cqw - 64px)");
  render("code");
  expect(getComputedStyle(view.contentDOM).maxWidth).toBe("min(600px, 100cqw - 64px)");
  unmount();
});
