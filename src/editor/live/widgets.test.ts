import type { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { livePreview } from ".";
import { mouseDown, parserClock, viewOf } from "../../test/liveEditor";

// The diagram service, answered by hand: each render waits until the test
// settles it, and finished answers are served from the cache.
const service = vi.hoisted(() => {
  const finished = new Map<string, { svg: string } | { error: string }>();
  const waiting = new Map<string, (r: { svg: string } | { error: string }) => void>();
  return {
    finished,
    waiting,
    dark: false,
    settle(key: string, result: { svg: string } | { error: string }) {
      finished.set(key, result);
      waiting.get(key)?.(result);
    },
  };
});
vi.mock("../../render/diagrams", () => ({
  isDarkTheme: () => service.dark,
  cachedMermaid: (source: string, variant: string) => service.finished.get(`${variant}\n${source}`),
  renderMermaid: (source: string, variant: string) =>
    new Promise((resolve) => service.waiting.set(`${variant}\n${source}`, resolve)),
}));

beforeEach(() => {
  service.finished.clear();
  service.waiting.clear();
  service.dark = false;
});
afterEach(() => document.documentElement.removeAttribute("data-theme"));

const TABLE = [
  "| Name | *Qty* | Note |",
  "|:-----|-----:|:----:|",
  "| `a` |  | [x](https://a.org/p?q=1) |",
  "| b | 2 |",
  "| c | 3 | 4 | 5 |",
].join("\n");

function tableOf(view: EditorView) {
  return view.contentDOM.querySelector<HTMLElement>(".cm-rm-table")!;
}

describe("table widget", () => {
  test("draws the header, the body rows cut or padded, alignments and cell offsets", () => {
    const view = viewOf(`‸\n${TABLE}\n`, [livePreview]);
    const table = tableOf(view);
    expect(table.querySelector(":scope > .cm-rm-table-inner > table")).not.toBeNull();
    const rows = [...table.querySelectorAll("tr")].map((tr) =>
      [...tr.children].map((c) => `${c.tagName} ${c.innerHTML} @${c.getAttribute("data-off")}`),
    );
    const lineStart = (n: number) => TABLE.split("\n").slice(0, n).join("\n").length + 1;
    expect(rows).toEqual([
      ["TH Name @2", "TH <em>Qty</em> @9", "TH Note @17"],
      [
        `TD <code>a</code> @${lineStart(2) + 2}`,
        `TD  @${lineStart(2) + 9}`,
        `TD <a href="https://a.org/p?q=1">x</a> @${lineStart(2) + 11}`,
      ],
      [`TD b @${lineStart(3) + 2}`, `TD 2 @${lineStart(3) + 6}`, `TD  @${lineStart(3) + 9}`],
      [`TD c @${lineStart(4) + 2}`, `TD 3 @${lineStart(4) + 6}`, `TD 4 @${lineStart(4) + 10}`],
    ]);
    const aligns = [...table.querySelectorAll("tr")[1]!.children].map(
      (c) => (c as HTMLElement).style.textAlign,
    );
    expect(aligns).toEqual(["left", "right", "center"]);
  });

  test("a table of header and delimiter only has no body", () => {
    const view = viewOf("‸\n| a |\n|---|\n", [livePreview]);
    expect(tableOf(view).querySelector("tbody")).toBeNull();
    expect(tableOf(view).querySelectorAll("th")).toHaveLength(1);
  });

  test.each([
    ["a cell's text", "td:nth-child(1)", 2, "`a`"],
    ["an empty cell's closing bar", "tr:nth-child(1) td:nth-child(2)", 2, "| [x]("],
    ["the row's end for a missing cell", "tr:nth-child(2) td:nth-child(3)", 3, ""],
    ["the table's start outside the cells", null, 0, "| Name"],
  ])("a mouse-down puts the cursor at %s", (_, selector, line, after) => {
    const view = viewOf(`‸\n${TABLE}\n`, [livePreview]);
    const table = tableOf(view);
    const target = selector ? table.querySelector(`tbody ${selector}`)! : table;
    expect(mouseDown(target).defaultPrevented).toBe(true);
    const head = view.state.selection.main.head;
    expect(view.state.doc.lineAt(head).number).toBe(line + 2);
    expect(view.state.sliceDoc(head, head + after.length)).toBe(after);
    // The table now shows as its source lines.
    expect(view.contentDOM.querySelector(".cm-rm-table")).toBeNull();
    expect(view.contentDOM.querySelectorAll(".cm-rm-src")).toHaveLength(5);
  });

  test("keeps its drawing while text above changes, and a click still finds the cell", () => {
    const view = viewOf(`‸\n${TABLE}\n`, [livePreview]);
    const drawn = tableOf(view);
    // The parser's clock held: on a loaded machine its time limit could run
    // out before the table, which is then shown as text until it gets there.
    parserClock();
    view.dispatch({ changes: { from: 0, insert: "A new first line\n\n" } });
    expect(tableOf(view)).toBe(drawn);
    mouseDown(drawn.querySelector("tbody td")!);
    const head = view.state.selection.main.head;
    expect(view.state.sliceDoc(head, head + 3)).toBe("`a`");
  });

  test("a click on a link in a cell is not followed", () => {
    const view = viewOf(`‸\n${TABLE}\n`, [livePreview]);
    const link = tableOf(view).querySelector("a")!;
    for (const type of ["click", "auxclick"]) {
      const event = new MouseEvent(type, { bubbles: true, cancelable: true });
      link.dispatchEvent(event);
      expect(event.defaultPrevented, type).toBe(true);
    }
  });
});

const DIAGRAM = "```mermaid\ngraph TD\nA-->B\n```";
const SOURCE = "graph TD\nA-->B";

function diagramOf(view: EditorView) {
  return view.contentDOM.querySelector<HTMLElement>(".cm-rm-mermaid")!;
}

describe("diagram widget", () => {
  test("shows its code faint until the render arrives, then the diagram", async () => {
    const view = viewOf(`‸\n${DIAGRAM}\n`, [livePreview]);
    const measure = vi.spyOn(view, "requestMeasure");
    const dom = diagramOf(view);
    expect(dom.className).toBe("cm-rm-mermaid pending");
    expect(dom.querySelector("pre")!.textContent).toBe(SOURCE);
    service.settle(`light\n${SOURCE}`, { svg: '<svg id="tavro-mermaid-1"></svg>' });
    await Promise.resolve();
    expect(dom.className).toBe("cm-rm-mermaid");
    expect(dom.innerHTML).toBe('<svg id="tavro-mermaid-1"></svg>');
    expect(measure).toHaveBeenCalled();
  });

  test("a finished render is shown at once", () => {
    service.finished.set(`light\n${SOURCE}`, { svg: "<svg></svg>" });
    const view = viewOf(`‸\n${DIAGRAM}\n`, [livePreview]);
    expect(diagramOf(view).className).toBe("cm-rm-mermaid");
    expect(diagramOf(view).innerHTML).toBe("<svg></svg>");
  });

  test("an error shows the code and the error's first line, as text", () => {
    service.finished.set(`light\n${SOURCE}`, { error: "Parse <b>error</b> on line 2\nmore" });
    const view = viewOf(`‸\n${DIAGRAM}\n`, [livePreview]);
    const dom = diagramOf(view);
    expect(dom.className).toBe("cm-rm-mermaid error");
    expect(dom.querySelector("pre")!.textContent).toBe(SOURCE);
    const message = dom.querySelector(".cm-rm-mermaid-error")!;
    expect(message.textContent).toBe("Parse <b>error</b> on line 2");
    expect(message.children).toHaveLength(0);
  });

  test("a mouse-down shows the code with the cursor on the opening fence, after text above moved", () => {
    const view = viewOf(`‸\n${DIAGRAM}\n`, [livePreview]);
    parserClock(); // as above: the parse reaches the diagram on any machine
    view.dispatch({ changes: { from: 0, insert: "Intro\n" } });
    expect(mouseDown(diagramOf(view)).defaultPrevented).toBe(true);
    expect(view.state.selection.main.head).toBe(7);
    expect(view.contentDOM.querySelector(".cm-rm-mermaid")).toBeNull();
  });

  test("links in a diagram are not followed", () => {
    service.finished.set(`light\n${SOURCE}`, {
      svg: '<svg><a href="/elsewhere"><text>x</text></a></svg>',
    });
    const view = viewOf(`‸\n${DIAGRAM}\n`, [livePreview]);
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    diagramOf(view).querySelector("text")!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  test("follows the theme attribute: each change draws every diagram in the other variant", async () => {
    service.finished.set(`light\n${SOURCE}`, { svg: "<svg>light</svg>" });
    service.finished.set(`dark\n${SOURCE}`, { svg: "<svg>dark</svg>" });
    const view = viewOf(`‸\n${DIAGRAM}\n\n${DIAGRAM}\n`, [livePreview]);
    const shown = () =>
      [...view.contentDOM.querySelectorAll(".cm-rm-mermaid")].map((d) => d.textContent);
    expect(shown()).toEqual(["light", "light"]);
    service.dark = true;
    document.documentElement.setAttribute("data-theme", "dark");
    await vi.waitFor(() => expect(shown()).toEqual(["dark", "dark"]));
    service.dark = false;
    document.documentElement.setAttribute("data-theme", "light");
    await vi.waitFor(() => expect(shown()).toEqual(["light", "light"]));
  });
});
