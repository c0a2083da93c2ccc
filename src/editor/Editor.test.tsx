import { redo, undo } from "@codemirror/commands";
import { getSearchQuery, SearchQuery, setSearchQuery } from "@codemirror/search";
import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { act, createRef, StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, test, vi } from "vitest";
import { Editor, type EditorProps } from "./Editor";
import type { DocumentChange, DocumentCounts, EditorHandle } from "./types";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Mounted {
  view: EditorView;
  handle: React.RefObject<EditorHandle>;
  onChange: ReturnType<typeof vi.fn<(change: DocumentChange) => void>>;
  onCounts: ReturnType<typeof vi.fn<(counts: DocumentCounts) => void>>;
  onSave: ReturnType<typeof vi.fn<() => void>>;
  props: EditorProps;
  render(change: Partial<EditorProps>): void;
  unmount(): void;
}

const mounted: Root[] = [];

afterEach(() => {
  for (const root of mounted.splice(0)) act(() => root.unmount());
  document.body.innerHTML = "";
});

function mount(initial: Partial<EditorProps> = {}): Mounted {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  mounted.push(root);
  const handle = createRef<EditorHandle>();
  const onChange = vi.fn<(change: DocumentChange) => void>();
  const onCounts = vi.fn<(counts: DocumentCounts) => void>();
  const onSave = vi.fn<() => void>();
  const m = {
    handle,
    onChange,
    onCounts,
    onSave,
    props: {
      docKey: "a.md",
      value: "",
      saved: initial.value ?? "",
      mode: "code",
      editable: true,
      onChange,
      onCounts,
      onSave,
      ...initial,
    },
    render(change: Partial<EditorProps>) {
      m.props = { ...m.props, ...change };
      act(() => root.render(<Editor ref={handle} {...m.props} />));
    },
    unmount() {
      act(() => root.unmount());
      mounted.splice(mounted.indexOf(root), 1);
    },
  } as Mounted;
  m.render({});
  const view = EditorView.findFromDOM(container.querySelector<HTMLElement>(".cm-editor")!);
  if (!view) throw new Error("no editor view mounted");
  m.view = view;
  return m;
}

/** The texts of the reported changes, in order. */
const reported = (onChange: { mock: { calls: [DocumentChange][] } }) =>
  onChange.mock.calls.map(([change]) => [change.text()]);

const lastReport = (m: Mounted) => reported(m.onChange).at(-1);

/** Whatever the editor now holds, as the owner would see it after the next render. */
function echo(m: Mounted) {
  const last = lastReport(m);
  if (last) m.render({ value: last[0] });
}

function type(view: EditorView, text: string) {
  act(() => view.dispatch(view.state.replaceSelection(text), { userEvent: "input.type" }));
}

function press(view: EditorView, key: string, mods: { ctrl?: boolean; shift?: boolean } = {}) {
  const event = new KeyboardEvent("keydown", {
    key,
    ctrlKey: mods.ctrl ?? false,
    shiftKey: mods.shift ?? false,
    bubbles: true,
    cancelable: true,
  });
  act(() => {
    view.contentDOM.dispatchEvent(event);
  });
  return event;
}

const cursor = (view: EditorView) => view.state.selection.main;

describe("Editor keeps one view in step with its props", () => {
  test("mounts inside one host element with the text and reports nothing", () => {
    const m = mount({ value: "# Note\n\nbody" });
    const host = m.view.dom.parentElement!;
    expect(host.className).toBe("editor-host");
    expect(host.parentElement!.children).toHaveLength(1);
    expect(m.view.state.doc.toString()).toBe("# Note\n\nbody");
    expect(m.onChange).not.toHaveBeenCalled();
  });

  test("under strict mode's double mount one view remains, and it works", () => {
    const container = document.createElement("div");
    document.body.appendChild(container);
    const root = createRoot(container);
    mounted.push(root);
    const onChange = vi.fn<(change: DocumentChange) => void>();
    act(() =>
      root.render(
        <StrictMode>
          <Editor
            docKey="a.md"
            value="x"
            saved="x"
            mode="code"
            editable
            onChange={onChange}
            onCounts={() => {}}
            onSave={() => {}}
          />
        </StrictMode>,
      ),
    );
    const editors = container.querySelectorAll<HTMLElement>(".cm-editor");
    expect(editors).toHaveLength(1);
    type(EditorView.findFromDOM(editors[0])!, "y");
    expect(reported(onChange)).toEqual([["yx"]]);
  });

  test("reports every change with the whole LF text, and an echo replaces nothing", () => {
    const m = mount({ value: "ab" });
    act(() => m.view.dispatch({ selection: { anchor: 1 } }));
    type(m.view, "X");
    expect(reported(m.onChange)).toEqual([["aXb"]]);
    echo(m);
    expect(m.onChange).toHaveBeenCalledTimes(1);
    expect(cursor(m.view).head).toBe(2);
    act(() => void undo(m.view));
    expect(lastReport(m)).toEqual(["ab"]);
  });

  test("text with CR LF is taken in once and comes back joined with LF", () => {
    const m = mount({ value: "one\r\ntwo" });
    expect(m.view.state.doc.lines).toBe(2);
    m.render({ value: "one\rtwo" });
    expect(m.onChange).not.toHaveBeenCalled();
    m.render({ docKey: "b.md", value: "three\r\nfour" });
    expect(reported(m.onChange)).toEqual([["three\nfour"]]);
    type(m.view, "0");
    expect(lastReport(m)).toEqual(["0three\nfour"]);
  });

  test.each([
    {
      name: "a different text: cursor to the start, reported once",
      next: "second note",
      cursorAfter: 0,
      reports: [["second note"]],
    },
    {
      name: "an equal text: nothing moves, nothing reported",
      next: "first note",
      cursorAfter: 6,
      reports: [],
    },
  ])("switching documents, $name", ({ next, cursorAfter, reports }) => {
    const m = mount({ docKey: "a.md", value: "first note" });
    act(() => m.view.dispatch({ selection: { anchor: 6 } }));
    const view = m.view;
    m.render({ docKey: "b.md", value: next });
    expect(m.view.dom.isConnected && EditorView.findFromDOM(m.view.dom)).toBe(view);
    expect(view.state.doc.toString()).toBe(next);
    expect(cursor(view).empty && cursor(view).head).toBe(cursorAfter);
    expect(reported(m.onChange)).toEqual(reports);
  });

  test.each([
    { name: "cursor kept at its offset", cursor: 3, next: "abcdefgh!", head: 3 },
    { name: "cursor clamped to a shorter text", cursor: 8, next: "abc", head: 3 },
    { name: "a selection collapses to its head", cursor: [2, 5], next: "ABCDEFGH", head: 5 },
  ])("a text changed from outside: $name", ({ cursor: at, next, head }) => {
    const m = mount({ value: "abcdefgh" });
    const [anchor, to] = Array.isArray(at) ? at : [at, at];
    act(() => m.view.dispatch({ selection: EditorSelection.single(anchor, to) }));
    m.render({ value: next });
    expect(m.view.state.doc.toString()).toBe(next);
    expect(m.view.state.selection.ranges).toHaveLength(1);
    expect(cursor(m.view).empty && cursor(m.view).head).toBe(head);
    expect(reported(m.onChange)).toEqual([[next]]);
  });

  test("read-only blocks edits but not selection; switching back allows them", () => {
    const m = mount({ value: "fixed", editable: false });
    expect(m.view.contentDOM.getAttribute("contenteditable")).toBe("false");
    press(m.view, "Delete");
    act(() => m.view.dispatch({ selection: { anchor: 0, head: 5 } }));
    expect(m.view.state.doc.toString()).toBe("fixed");
    expect(cursor(m.view).to).toBe(5);
    act(() => m.handle.current!.openSearch());
    expect(m.view.dom.querySelector(".cm-search [main-field]")).not.toBeNull();
    expect(m.view.dom.querySelector(".cm-search [name=replace]")).toBeNull();
    m.render({ editable: true });
    expect(m.view.contentDOM.getAttribute("contenteditable")).toBe("true");
    press(m.view, "Delete");
    expect(m.view.state.doc.toString()).toBe("");
  });

  test("a mode switch keeps text, selection and history", () => {
    const m = mount({ value: "text", mode: "rendered" });
    type(m.view, "new ");
    act(() => m.view.dispatch({ selection: { anchor: 1, head: 3 } }));
    const view = m.view;
    m.render({ mode: "code" });
    expect(EditorView.findFromDOM(view.dom)).toBe(view);
    expect(view.state.doc.toString()).toBe("new text");
    expect([cursor(view).from, cursor(view).to]).toEqual([1, 3]);
    act(() => void undo(view));
    expect(view.state.doc.toString()).toBe("text");
  });
});

describe("each change says whether the document differs from its saved text", () => {
  const modified = (m: Mounted) => m.onChange.mock.lastCall?.[0].modified;

  test("typing marks it, undo back to the saved text clears it", () => {
    const m = mount({ value: "saved" });
    type(m.view, "x");
    expect(modified(m)).toBe(true);
    act(() => void undo(m.view));
    expect(modified(m)).toBe(false);
  });

  test("a new saved text counts from then on; keys typed meanwhile stay a difference", () => {
    const m = mount({ value: "a" });
    type(m.view, "b");
    const written = lastReport(m)![0]!;
    type(m.view, "c");
    m.render({ value: lastReport(m)![0]!, saved: written });
    expect(m.view.state.doc.toString()).toBe("bca");
    type(m.view, "d");
    expect(modified(m)).toBe(true);
    act(() => m.view.dispatch({ changes: { from: 1, to: 3 } }));
    expect(m.view.state.doc.toString()).toBe("ba");
    expect(modified(m)).toBe(false);
  });

  test.each([
    { name: "a clean document", value: "b text", saved: "b text", after: false },
    { name: "a document with unsaved edits", value: "b text!", saved: "b text", after: true },
  ])("switching to $name compares with its own saved text", ({ value, saved, after }) => {
    const m = mount({ docKey: "a.md", value: "a" });
    m.render({ docKey: "b.md", value, saved });
    type(m.view, "x");
    act(() => void undo(m.view));
    expect(modified(m)).toBe(after);
  });

  test("a text reloaded from outside with its saved text is clean", () => {
    const m = mount({ value: "mine", saved: "old" });
    m.render({ value: "disk", saved: "disk" });
    expect(modified(m)).toBe(false);
  });
});

describe("counts", () => {
  test("are told at mount, after changes and for a document switched to", () => {
    const m = mount({ value: "one two\nthree" });
    expect(m.onCounts.mock.lastCall).toEqual([{ words: 3, lines: 2 }]);
    type(m.view, "zero ");
    expect(m.onCounts.mock.lastCall).toEqual([{ words: 4, lines: 2 }]);
    m.render({ docKey: "b.md", value: "", saved: "" });
    expect(m.onCounts.mock.lastCall).toEqual([{ words: 0, lines: 0 }]);
    m.onCounts.mockClear();
    act(() => m.view.dispatch({ selection: { anchor: 0 } }));
    expect(m.onCounts).not.toHaveBeenCalled();
  });
});

describe("undo never crosses documents", () => {
  test.each([
    { name: "a different text", b: "bravo" },
    { name: "an equal text", b: "alpha!" },
  ])("after switching to $name, undo changes nothing", ({ b }) => {
    const m = mount({ docKey: "a.md", value: "alpha" });
    act(() => m.view.dispatch({ selection: { anchor: 5 } }));
    type(m.view, "!");
    echo(m);
    m.render({ docKey: "b.md", value: b });
    m.onChange.mockClear();
    press(m.view, "z", { ctrl: true });
    expect(m.view.state.doc.toString()).toBe(b);
    expect(m.onChange).not.toHaveBeenCalled();
    act(() => void redo(m.view));
    expect(m.view.state.doc.toString()).toBe(b);
  });

  test("the new document keeps a working history of its own", () => {
    const m = mount({ docKey: "a.md", value: "alpha" });
    type(m.view, "A ");
    echo(m);
    m.render({ docKey: "b.md", value: "bravo" });
    type(m.view, "B ");
    echo(m);
    press(m.view, "z", { ctrl: true });
    expect(m.view.state.doc.toString()).toBe("bravo");
    press(m.view, "z", { ctrl: true });
    expect(m.view.state.doc.toString()).toBe("bravo");
    m.render({ docKey: "a.md", value: "A alpha" });
    press(m.view, "z", { ctrl: true });
    expect(m.view.state.doc.toString()).toBe("A alpha");
  });
});

describe("keys", () => {
  test("Mod-s calls the latest onSave once per press and consumes the key", () => {
    const m = mount({ value: "x" });
    const first = press(m.view, "s", { ctrl: true });
    expect(first.defaultPrevented).toBe(true);
    expect(m.onSave).toHaveBeenCalledTimes(1);
    const later = vi.fn();
    m.render({ onSave: later });
    press(m.view, "s", { ctrl: true });
    expect(m.onSave).toHaveBeenCalledTimes(1);
    expect(later).toHaveBeenCalledTimes(1);
  });

  test.each(["f", "g"])("Mod-%s is left to the window", (key) => {
    const m = mount({ value: "find me" });
    expect(press(m.view, key, { ctrl: true }).defaultPrevented).toBe(false);
    expect(m.view.dom.querySelector(".cm-search")).toBeNull();
  });

  test("Tab keeps its default", () => {
    const m = mount({ value: "x" });
    expect(press(m.view, "Tab").defaultPrevented).toBe(false);
    expect(m.view.state.doc.toString()).toBe("x");
  });

  test("F3 before any search text opens the panel instead of moving", () => {
    const m = mount({ value: "one two one" });
    press(m.view, "F3");
    expect(m.view.dom.querySelector(".cm-panels-top .cm-search")).not.toBeNull();
    expect(cursor(m.view).head).toBe(0);
  });

  test("Enter continues a list item", () => {
    const m = mount({ value: "- item" });
    act(() => m.view.dispatch({ selection: { anchor: 6 } }));
    press(m.view, "Enter");
    expect(m.view.state.doc.toString()).toBe("- item\n- ");
  });
});

describe("EditorHandle", () => {
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

  test("openSearch docks the panel at the top and focuses its selected field, open or not", async () => {
    const m = mount({ value: "alpha beta" });
    for (let round = 0; round < 2; round++) {
      act(() => m.handle.current!.openSearch());
      await act(nextFrame);
      const panels = m.view.dom.querySelector(".cm-panels-top");
      expect(panels?.firstElementChild?.classList.contains("cm-search")).toBe(true);
      const field = panels!.querySelector<HTMLInputElement>("[main-field]")!;
      field.value = "beta";
      expect(document.activeElement).toBe(field);
      act(() => m.view.contentDOM.focus());
    }
    const field = m.view.dom.querySelector<HTMLInputElement>("[main-field]")!;
    act(() => m.handle.current!.openSearch());
    await act(nextFrame);
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, field.value.length]);
  });

  test("findNext and findPrevious walk the matches around the cursor", () => {
    const m = mount({ value: "cat dog cat dog cat" });
    const handle = m.handle.current!;
    act(() => handle.findNext());
    expect(m.view.dom.querySelector(".cm-search")).not.toBeNull();
    act(() => {
      m.view.dispatch({
        effects: setSearchQuery.of(new SearchQuery({ search: "cat" })),
        selection: { anchor: 5 },
      });
    });
    expect(getSearchQuery(m.view.state).search).toBe("cat");
    const selected = () => [cursor(m.view).from, cursor(m.view).to];
    act(() => handle.findNext());
    expect(selected()).toEqual([8, 11]);
    act(() => handle.findNext());
    expect(selected()).toEqual([16, 19]);
    act(() => handle.findPrevious());
    expect(selected()).toEqual([8, 11]);
    act(() => handle.findPrevious());
    expect(selected()).toEqual([0, 3]);
  });

  test("does nothing once the view is gone", async () => {
    const m = mount({ value: "x" });
    const handle = m.handle.current!;
    act(() => handle.openSearch());
    m.unmount();
    expect(m.view.dom.isConnected).toBe(false);
    handle.openSearch();
    handle.findNext();
    handle.findPrevious();
    await nextFrame();
    expect(m.onChange).not.toHaveBeenCalled();
  });
});
