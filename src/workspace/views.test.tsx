import type { FileTreeHandle, OpenDocument, SaveStatus } from "../common/types";
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, test, vi } from "vitest";
import { createStore } from "../common/store";
import type { TreeNode } from "../common/wire";
import { Editor } from "../editor";
import { ConfirmDialog } from "./ConfirmDialog";
import { StatusBar, type StatusBarProps } from "./StatusBar";
import { TabStrip } from "./TabStrip";
import { ViewModeToggle } from "./ViewModeToggle";
import { WelcomeScreen } from "./WelcomeScreen";
import { WorkspaceLayout, type WorkspaceLayoutProps } from "./WorkspaceLayout";

// The editor is loaded on demand in the page; here it is simply there.
vi.mock("./LazyEditor", async () => ({
  LazyEditor: (await import("../editor")).Editor,
  preloadEditor: () => undefined,
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const roots: Root[] = [];
afterEach(() => {
  for (const root of roots.splice(0)) act(() => root.unmount());
  document.body.innerHTML = "";
});

function render(element: ReactElement): HTMLElement {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  roots.push(root);
  act(() => root.render(element));
  return container;
}

const $ = (el: ParentNode, selector: string) => el.querySelector<HTMLElement>(selector);
const $$ = (el: ParentNode, selector: string) => [...el.querySelectorAll<HTMLElement>(selector)];
const click = (el: HTMLElement | null) => act(() => el!.click());
const mouseDown = (el: EventTarget) =>
  act(() => {
    el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
  });

const doc = (path: string, change: Partial<OpenDocument> = {}): OpenDocument => ({
  id: path,
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  saved: "",
  text: "",
  writable: true,
  eol: "\n",
  ...change,
});

describe("WelcomeScreen", () => {
  const handlers = () => ({
    onOpenFile: vi.fn(),
    onOpenFolder: vi.fn(),
    onOpenRecent: vi.fn(),
    onDropPaths: vi.fn(),
  });

  test("an empty list shows its text; the buttons open a file and a folder", () => {
    const h = handlers();
    const el = render(<WelcomeScreen recents={[]} {...h} />);
    expect($(el, ".recents-empty")?.textContent).toBe(
      "Nothing yet — open a file or folder to begin.",
    );
    expect($(el, ".btn.primary")?.textContent).toBe("Open file… Ctrl+O");
    expect($$(el, ".btn")[1].textContent).toBe("Open folder as project… Ctrl+Shift+O");
    click($(el, ".btn.primary"));
    click($$(el, ".btn")[1]);
    expect([h.onOpenFile.mock.calls.length, h.onOpenFolder.mock.calls.length]).toEqual([1, 1]);
    expect($(el, ".welcome-drop-hint")?.textContent).toBe("or drop a file or folder here");
  });

  test("recent entries: the first marked, file counts after folder paths, a click opens", () => {
    const h = handlers();
    const now = Date.now();
    const recents = [
      { path: "/p/one", name: "One", isFile: false, fileCount: 1, openedAt: now },
      { path: "/p/none", name: "None", isFile: false, fileCount: 0, openedAt: now },
      { path: "/p/a.md", name: "a.md", isFile: true, openedAt: now },
    ];
    const el = render(<WelcomeScreen recents={recents} {...h} />);
    const rows = $$(el, ".recent");
    expect(rows.map((r) => r.className)).toEqual(["recent first", "recent", "recent"]);
    expect($$(el, ".recent-path").map((p) => p.textContent)).toEqual([
      "/p/one · 1 files",
      "/p/none · 0 files",
      "/p/a.md",
    ]);
    expect($$(el, ".recent-icon").map((i) => i.getAttribute("width"))).toEqual(["16", "16", "14"]);
    click(rows[2]);
    expect(h.onOpenRecent).toHaveBeenCalledWith(recents[2]);
  });
  test("a drop hands on the dropped files' paths, else their names, in order", () => {
    const h = handlers();
    const el = render(<WelcomeScreen recents={[]} {...h} />);
    const welcome = $(el, ".welcome")!;
    const drag = (type: string, files: File[] = []) => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(event, "dataTransfer", { value: { files, types: ["Files"] } });
      act(() => {
        welcome.dispatchEvent(event);
      });
      return event.defaultPrevented;
    };
    expect(drag("dragover")).toBe(true);
    expect(welcome.className).toBe("welcome drag-over");
    drag("dragleave");
    expect(welcome.className).toBe("welcome");
    const withPath = Object.assign(new File(["x"], "a.md"), { path: "/notes/a.md" });
    drag("dragover");
    expect(drag("drop", [withPath, new File(["y"], "b.md")])).toBe(true);
    expect(welcome.className).toBe("welcome");
    expect(h.onDropPaths).toHaveBeenCalledWith(["/notes/a.md", "b.md"]);
    drag("drop", []);
    expect(h.onDropPaths).toHaveBeenCalledTimes(1);
  });
});

describe("TabStrip", () => {
  test("a dirty tab has a dot and no close button; closing does not select", () => {
    const onSelect = vi.fn();
    const onClose = vi.fn();
    const el = render(
      <TabStrip
        docs={[doc("/a.md"), doc("/b.md")]}
        activePath="/a.md"
        dirtyPaths={new Set(["/b.md"])}
        onSelect={onSelect}
        onClose={onClose}
      />,
    );
    const tabs = $$(el, ".tab");
    expect(tabs.map((t) => [t.className, t.getAttribute("aria-selected")])).toEqual([
      ["tab active", "true"],
      ["tab", "false"],
    ]);
    expect($(tabs[1], ".tab-dot")?.title).toBe("Unsaved changes");
    expect($(tabs[1], ".tab-close")).toBeNull();
    click($(tabs[0], ".tab-close"));
    expect(onClose).toHaveBeenCalledWith("/a.md");
    expect(onSelect).not.toHaveBeenCalled();
    click(tabs[1]);
    expect(onSelect).toHaveBeenCalledWith("/b.md");
  });
});

describe("StatusBar", () => {
  const bar = (change: Partial<StatusBarProps> = {}) => {
    const props: StatusBarProps = {
      status: "saved",
      words: 2,
      lines: 3,
      mode: "rendered",
      textWidth: "narrow",
      onTextWidth: vi.fn(),
      onExport: vi.fn(),
      ...change,
    };
    return { props, el: render(<StatusBar {...props} />) };
  };

  test.each<{ status: SaveStatus; dot: string; text: string }>([
    { status: "saved", dot: "saved", text: "Saved" },
    { status: "unsaved", dot: "unsaved", text: "Edited — Ctrl+S to save" },
    { status: "saving", dot: "unsaved", text: "Saving…" },
    { status: "readonly", dot: "readonly", text: "Read-only" },
    { status: "conflict", dot: "conflict", text: "Changed on disk — Ctrl+S to resolve" },
  ])("$status", ({ status, dot, text }) => {
    const { el } = bar({ status });
    expect($(el, ".status-dot")?.className).toBe(`status-dot ${dot}`);
    expect($(el, ".status-left")?.textContent).toBe(text);
  });

  test.each([
    { words: 1, lines: 1, mode: "rendered", text: "1 word" },
    { words: 0, lines: 0, mode: "rendered", text: "0 words" },
    { words: 1, lines: 1, mode: "code", text: "1 word · 1 lines" },
    { words: 12, lines: 4, mode: "code", text: "12 words · 4 lines" },
  ] as const)("$words words, $lines lines in $mode", ({ words, lines, mode, text }) => {
    const { el } = bar({ words, lines, mode });
    expect($(el, ".status-right > span")?.textContent).toBe(text);
  });

  test("one pop-up at a time; choosing or a mouse-down outside closes it", () => {
    const { el, props } = bar({ textWidth: "wide" });
    const width = $(el, ".width-btn")!;
    const exportBtn = $(el, ".export-btn")!;
    expect(width.textContent).toBe("Wide");
    click(width);
    expect($$(el, ".status-pop .menu-item").map((b) => [b.textContent, b.className])).toEqual([
      ["Narrow", "menu-item"],
      ["Wide", "menu-item checked"],
      ["Full", "menu-item"],
    ]);
    click(exportBtn);
    expect($(el, ".status-pop .menu")).toBeNull();
    expect($$(el, ".statusbar > .menu > *").map((b) => [b.textContent, b.className])).toEqual([
      ["PDF…", "menu-item primary"],
      ["HTML…", "menu-item"],
      ["", "menu-sep"],
      ["Copy as HTML", "menu-item muted"],
    ]);
    click(exportBtn);
    expect($(el, ".menu")).toBeNull();
    click(width);
    mouseDown(document.body);
    expect($(el, ".menu")).toBeNull();
    click(width);
    click($$(el, ".menu-item")[2]);
    expect(props.onTextWidth).toHaveBeenCalledWith("full");
    expect($(el, ".menu")).toBeNull();
    click(exportBtn);
    click($$(el, ".menu-item")[2]);
    expect(props.onExport).toHaveBeenCalledWith("copy-html");
  });
});

test("ViewModeToggle shows the pressed mode and reports a choice", () => {
  const onChange = vi.fn();
  const el = render(<ViewModeToggle mode="code" onChange={onChange} />);
  expect($(el, ".toggle")?.getAttribute("aria-label")).toBe("View mode");
  expect(
    $$(el, "button").map((b) => [b.textContent, b.className, b.getAttribute("aria-pressed")]),
  ).toEqual([
    ["Aa", "", "false"],
    ["</>", "mono on", "true"],
  ]);
  click($(el, "[aria-label='Rendered view']"));
  expect(onChange).toHaveBeenCalledWith("rendered");
});

describe("ConfirmDialog", () => {
  test("the save button has the focus; a mouse-down outside the box cancels, inside does not", () => {
    const onChoose = vi.fn();
    render(<ConfirmDialog message="Save before closing?" onChoose={onChoose} />);
    expect($$(document, ".modal-actions > *").map((b) => b.textContent)).toEqual([
      "Don't Save",
      "",
      "Cancel",
      "Save",
    ]);
    expect(document.activeElement?.textContent).toBe("Save");
    mouseDown($(document, ".modal-msg")!);
    expect(onChoose).not.toHaveBeenCalled();
    mouseDown($(document, ".modal-scrim")!);
    expect(onChoose).toHaveBeenCalledWith("cancel");
  });

  test("labels without a cancel text keep Cancel; each button answers its choice", () => {
    const onChoose = vi.fn();
    render(
      <ConfirmDialog
        message="?"
        labels={{ discard: "Reload from Disk", save: "Overwrite" }}
        onChoose={onChoose}
      />,
    );
    for (const b of $$(document, "button")) click(b);
    expect($$(document, "button").map((b) => b.textContent)).toEqual([
      "Reload from Disk",
      "Cancel",
      "Overwrite",
    ]);
    expect(onChoose.mock.calls.map((c) => c[0])).toEqual(["discard", "cancel", "save"]);
  });

  describe("modal to the keyboard", () => {
    /** A note in an editor with a button beside it, and the question over them while `asking`. */
    function scene() {
      const container = document.createElement("div");
      document.body.appendChild(container);
      const root = createRoot(container);
      roots.push(root);
      const onChange = vi.fn();
      const show = (asking: boolean) =>
        act(() =>
          root.render(
            <div className="app">
              <button type="button">behind</button>
              <Editor
                docKey="a"
                value="note"
                mode="code"
                editable
                onChange={onChange}
                onSave={vi.fn()}
              />
              {asking && <ConfirmDialog message="?" onChoose={vi.fn()} />}
            </div>,
          ),
        );
      return { container, onChange, show };
    }
    const frame = () =>
      act(() => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    const focused = () => document.activeElement?.textContent;
    const tab = (shiftKey = false) =>
      act(() => {
        document.activeElement!.dispatchEvent(
          new KeyboardEvent("keydown", { key: "Tab", shiftKey, bubbles: true, cancelable: true }),
        );
      });

    test("an editor that mounts with the dialog does not take the focus; the page behind is inert", async () => {
      const { container, show } = scene();
      show(true);
      await frame();
      await frame();
      expect(focused()).toBe("Save");
      expect(container.inert).toBe(true);
      expect($(document, ".modal-scrim")!.closest("[inert]")).toBeNull();
      // Focus given to the page behind from a script comes back to the dialog.
      act(() => $(container, ".cm-content")!.focus());
      expect(focused()).toBe("Save");
    });

    test("Tab and Shift+Tab cycle through the buttons and never leave the box", () => {
      const { show } = scene();
      show(true);
      const seen = [focused()];
      for (let i = 0; i < 4; i++) {
        tab();
        seen.push(focused());
      }
      for (let i = 0; i < 4; i++) {
        tab(true);
        seen.push(focused());
      }
      expect(seen).toEqual([
        ...["Save", "Don't Save", "Cancel", "Save", "Don't Save"],
        ...["Save", "Cancel", "Don't Save", "Save"],
      ]);
    });

    test("once answered, the page is live again and the focus is back where it was", () => {
      const { container, show } = scene();
      show(false);
      act(() => $(container, "button")!.focus());
      show(true);
      expect(focused()).toBe("Save");
      show(false);
      expect(container.inert).toBe(false);
      expect(focused()).toBe("behind");
    });
  });
});

describe("WorkspaceLayout", () => {
  interface Change {
    root?: TreeNode | null;
    document?: Partial<WorkspaceLayoutProps["document"]>;
    tabs?: Partial<WorkspaceLayoutProps["tabs"]>;
    sidebar?: Partial<WorkspaceLayoutProps["sidebar"]>;
    status?: Partial<WorkspaceLayoutProps["status"]>;
  }
  const layout = (change: Change) => {
    const props: WorkspaceLayoutProps = {
      root: change.root ?? null,
      document: {
        active: null,
        mode: "rendered",
        onToggleMode: vi.fn(),
        editorRef: { current: null },
        onChange: vi.fn(),
        onCounts: vi.fn(),
        onSave: vi.fn(),
        ...change.document,
      },
      tabs: {
        docs: [],
        activePath: null,
        dirtyPaths: new Set(),
        onSelect: vi.fn(),
        onClose: vi.fn(),
        ...change.tabs,
      },
      sidebar: {
        collapsed: false,
        onToggle: vi.fn(),
        onSelectFile: vi.fn(),
        ref: { current: null },
        actions: {
          onCreateFile: vi.fn(),
          onCreateDir: vi.fn(),
          onRename: vi.fn(),
          onMove: vi.fn(),
          onReveal: vi.fn(),
        },
        ...change.sidebar,
      },
      status: {
        saveStatus: "saved",
        counts: createStore({ words: 0, lines: 0 }),
        textWidth: "narrow",
        onTextWidth: vi.fn(),
        onExport: vi.fn(),
        ...change.status,
      },
    };
    return render(<WorkspaceLayout {...props} />);
  };

  test("a project window without an active document: tabs, the empty text, no status bar", () => {
    const el = layout({
      root: { path: "/p", name: "p", dir: true, children: [] },
      tabs: { docs: [doc("/p/a.md")] },
      sidebar: { collapsed: true },
    });
    expect($(el, ".tabs .tabstrip")).not.toBeNull();
    expect($(el, ".tabs-toggle .icon-btn")?.title).toBe("Show sidebar");
    expect($(el, ".empty-doc")?.textContent).toBe(
      "Select a file from the sidebar to start reading.",
    );
    expect($(el, ".statusbar")).toBeNull();
    expect($(el, ".editor-scroll")).toBeNull();
  });

  test("the sidebar holds the tree and its handle only while it is shown", () => {
    const sidebarRef = { current: null as FileTreeHandle | null };
    const root = { path: "/p", name: "p", dir: true, children: [] };
    const shown = layout({ root, sidebar: { ref: sidebarRef } });
    expect($(shown, ".editor-layout > .sidebar > .sidebar-top .icon-btn")?.title).toBe(
      "Hide sidebar",
    );
    expect($(shown, ".sidebar-title")?.textContent).toBe("p");
    expect(sidebarRef.current).not.toBeNull();
    const hiddenRef = { current: null as FileTreeHandle | null };
    const hidden = layout({ root, sidebar: { ref: hiddenRef, collapsed: true } });
    expect($(hidden, ".sidebar")).toBeNull();
    expect(hiddenRef.current).toBeNull();
  });

  test("a single-file window: title strip with the name and the mode switch, the editor, the status bar", () => {
    const a = doc("/p/a.md", { text: "hello" });
    const el = layout({
      tabs: { docs: [a], activePath: a.path },
      document: { active: a },
      status: { textWidth: "full" },
    });
    expect($(el, ".titlebar .titlebar-title")?.textContent).toBe("a.md");
    expect($(el, ".titlebar .toggle")).not.toBeNull();
    expect($(el, ".titlebar .traffic-lights")).not.toBeNull();
    expect($(el, ".editor-scroll")?.getAttribute("data-width")).toBe("full");
    expect($(el, ".editor-scroll .cm-content")?.textContent).toBe("hello");
    expect($(el, ".statusbar")).not.toBeNull();
    expect($(el, ".tabs")).toBeNull();
  });
});
