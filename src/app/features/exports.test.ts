// The export flow of a window, from its actions and from the status bar,
// with the web view's clipboard, download and print taken over.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { demoBackend } from "../../backend/demo";
import type { OpenDocument } from "../../common/types";
import { renderMermaid } from "../../render/diagrams";
import { exportStyles } from "../../render/exportHtml";
import { DOWNLOAD_URL_LIFETIME_MS } from "./exports";
import { createWindow } from "./index";

vi.mock("../../render/diagrams", () => ({
  renderMermaid: vi.fn(async (source: string, variant: string) =>
    source.startsWith("graph") ? { svg: `<svg id="d">${variant}</svg>` } : { error: "bad" },
  ),
}));

const doc = (name: string, text: string, saved = text): OpenDocument => ({
  id: `doc-${name}`,
  path: `/notes/${name}`,
  name,
  text,
  saved,
  writable: true,
  eol: "\n",
});

function windowWith(docs: OpenDocument[], activePath: string | null) {
  const win = createWindow(demoBackend, { editor: () => null, tree: () => null });
  win.store.update((s) => ({ ...s, docs, activePath }));
  return win;
}

const note = "# Plan\n\n```mermaid\ngraph LR\n  A --> B\n```\n\nText & more";
let writeText: ReturnType<typeof vi.fn>;
let clicked: { href: string; download: string; at: number }[];
let revoked: { url: string; at: number }[];
let print: ReturnType<typeof vi.fn>;

beforeEach(() => {
  vi.useFakeTimers();
  writeText = vi.fn(async () => undefined);
  vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
  clicked = [];
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
    this: HTMLAnchorElement,
  ) {
    clicked.push({ href: this.href, download: this.download, at: Date.now() });
  });
  revoked = [];
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => "blob:export-1");
  vi.spyOn(URL, "revokeObjectURL").mockImplementation(
    (url) => void revoked.push({ url, at: Date.now() }),
  );
  print = vi.fn();
  vi.stubGlobal("print", print);
  vi.mocked(renderMermaid).mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  document.getElementById("print-root")?.remove();
});

describe("exports", () => {
  it("copies the edited text's fragment with diagrams in the export variant", async () => {
    const win = windowWith([doc("plan.md", note, "old")], "/notes/plan.md");
    win.dispatchAction("export_copy");
    await vi.waitFor(() => expect(writeText).toHaveBeenCalledTimes(1));
    expect(writeText.mock.calls[0][0]).toBe(
      '<h1>Plan</h1>\n<figure class="mermaid"><svg id="d">export</svg></figure>\n<p>Text &amp; more</p>',
    );
  });

  it("downloads the standalone file named after the document and releases its URL only later", async () => {
    const win = windowWith([doc("a.b.md", "plain")], "/notes/a.b.md");
    let blob: Blob | undefined;
    vi.mocked(URL.createObjectURL).mockImplementation((b) => {
      blob = b as Blob;
      return "blob:export-1";
    });
    win.exports.exportDocument("html");
    await vi.waitFor(() => expect(clicked).toHaveLength(1));
    expect(clicked[0]).toMatchObject({ href: "blob:export-1", download: "a.b.html" });
    expect(blob!.type).toBe("text/html");
    expect(await blob!.text()).toContain("<title>a.b</title>");
    expect(renderMermaid).not.toHaveBeenCalled();
    // A web view may fetch the file after the click has returned.
    vi.runAllTimers();
    expect(revoked).toEqual([
      { url: "blob:export-1", at: clicked[0].at + DOWNLOAD_URL_LIFETIME_MS },
    ]);
  });

  it("prints the print root with diagrams in the light variant", async () => {
    const win = windowWith([doc("plan.md", note)], "/notes/plan.md");
    win.dispatchAction("export_pdf");
    await vi.waitFor(() => expect(print).toHaveBeenCalledTimes(1), { interval: 1 });
    const root = document.getElementById("print-root")!;
    expect(root.querySelector("style")!.textContent).toBe(exportStyles("#print-root"));
    expect(root.querySelector("h1")!.textContent).toBe("Plan");
    expect(root.querySelector("figure svg")!.textContent).toBe("light");
  });

  it("does nothing without an active document", async () => {
    const win = windowWith([doc("a.md", note)], null);
    for (const kind of ["pdf", "html", "copy-html"] as const) win.exports.exportDocument(kind);
    await vi.advanceTimersByTimeAsync(10);
    expect([writeText.mock.calls, clicked, print.mock.calls]).toEqual([[], [], []]);
    expect(renderMermaid).not.toHaveBeenCalled();
  });
});
