import { history, undo } from "@codemirror/commands";
import { EditorState } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import { livePreview } from ".";
import { mouseDown, viewOf } from "../../test/liveEditor";

const boxes = (root: Element) => [...root.querySelectorAll(".cm-rm-checkbox")];

describe("task boxes and bullets", () => {
  test("draws boxes checked or not and bullets, off the cursor lines", () => {
    const view = viewOf("- [ ] a\n- [X] b\n- c\n‸", [livePreview]);
    expect(boxes(view.contentDOM).map((b) => b.className)).toEqual([
      "cm-rm-checkbox",
      "cm-rm-checkbox checked",
    ]);
    expect(boxes(view.contentDOM)[1]!.querySelector("svg path")?.getAttribute("d")).toBe(
      "M1 3.5l2.2 2.2L8 1",
    );
    expect(
      [...view.contentDOM.querySelectorAll(".cm-rm-bullet")].map((b) => b.textContent),
    ).toEqual(["\u2022 "]);
  });

  test.each([
    ["- [ ] a\n‸", 0, "- [x] a\n"],
    ["- [x] a\n‸", 0, "- [ ] a\n"],
    ["- [X] a\n‸", 0, "- [ ] a\n"],
    ["  * [ ]\tb\n- [x] c\n‸", 1, "  * [ ]\tb\n- [ ] c\n"],
  ])("a mouse-down on a box of %j toggles it without moving the cursor", (doc, index, expected) => {
    const view = viewOf(doc, [livePreview, history()]);
    const cursor = view.state.selection.main.head;
    const event = mouseDown(boxes(view.contentDOM)[index]!, 2);
    expect(event.defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe(expected);
    expect(view.state.selection.main.head).toBe(cursor);
    // An ordinary edit: undone like any other.
    undo(view);
    expect(view.state.doc.toString()).toBe(doc.replace("‸", ""));
  });

  test("a box toggles the right characters after the text above it changed", () => {
    const view = viewOf("- [ ] a\n‸", [livePreview]);
    view.dispatch({ changes: { from: 0, insert: "x\n\n" } });
    mouseDown(boxes(view.contentDOM)[0]!);
    expect(view.state.doc.toString()).toBe("x\n\n- [x] a\n");
  });

  test("typing above a box keeps its element; toggling redraws it", () => {
    const view = viewOf("‸\n\n- [ ] a\n- [x] b\n", [livePreview]);
    const [first, second] = boxes(view.contentDOM);
    view.dispatch({ changes: { from: 0, insert: "typed" }, selection: { anchor: 5 } });
    expect(boxes(view.contentDOM)).toEqual([first, second]);
    mouseDown(first!);
    expect(boxes(view.contentDOM)[0]).not.toBe(first);
    expect(boxes(view.contentDOM).map((b) => b.className)).toEqual([
      "cm-rm-checkbox checked",
      "cm-rm-checkbox checked",
    ]);
  });

  test("a read-only editor keeps its boxes as they are", () => {
    const view = viewOf("- [ ] a\n‸", [livePreview, EditorState.readOnly.of(true)]);
    const event = mouseDown(boxes(view.contentDOM)[0]!);
    expect(event.defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe("- [ ] a\n");
  });
});
