import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderMermaid, type MermaidResult } from "./diagrams";
import {
  exportName,
  exportStyles,
  renderMermaidBlocks,
  standaloneHtml,
  unescapeHtml,
} from "./exportHtml";
import { escapeHtml, markdownToHtml } from "./markdown";

// The service answers from a table of sources; the rest fail.
const answers = new Map<string, MermaidResult>();
vi.mock("./diagrams", () => ({
  renderMermaid: vi.fn(
    async (source: string) => answers.get(source) ?? { error: `Parse error in ${source}` },
  ),
}));

beforeEach(() => {
  answers.clear();
  vi.mocked(renderMermaid).mockClear();
});

describe("exportName", () => {
  it.each([
    ["a.md", "a"],
    ["a.b.md", "a.b"],
    [".md", ""],
    ["Untitled.md", "Untitled"],
    ["noext", "noext"],
    ["archive.tar.gz", "archive.tar"],
    ["notes.", "notes."],
  ])("%j → %j", (name, expected) => expect(exportName(name)).toBe(expected));
});

describe("unescapeHtml", () => {
  it.each([
    "",
    "plain",
    'a & b < c > d "e"',
    "&amp; already an entity",
    "&lt;script&gt;",
    "&&&;;;",
    "&quot;&amp;quot;",
    'graph LR\n  A["x & y"] --> B<br/>',
  ])("undoes escapeHtml for %j", (text) => expect(unescapeHtml(escapeHtml(text))).toBe(text));

  it("turns &amp; back last, so an escaped entity stays an entity", () => {
    expect(unescapeHtml("&amp;lt;")).toBe("&lt;");
  });
});

describe("exportStyles", () => {
  it("scopes every rule to the body for the HTML file", () => {
    expect(exportStyles("body")).toBe(
      `
  body { font-family: "IBM Plex Sans", system-ui, sans-serif; line-height: 1.65; max-width: 640px; margin: 48px auto; padding: 0 24px; color: #1c1c1a; }
  body h1 { font-size: 26px; letter-spacing: -0.01em; }
  body h2 { font-size: 18px; margin-top: 1.6em; }
  body code { font-family: "IBM Plex Mono", ui-monospace, monospace; background: rgba(0,0,0,.06); padding: 1px 4px; border-radius: 4px; }
  body pre { font-family: "IBM Plex Mono", ui-monospace, monospace; font-size: 13px; background: rgba(0,0,0,.04); padding: 10px 14px; border-radius: 6px; overflow-x: auto; white-space: pre-wrap; }
  body pre code { background: none; padding: 0; }
  body figure.mermaid { margin: 1.2em 0; text-align: center; break-inside: avoid; }
  body figure.mermaid svg { max-width: 100%; height: auto; }
  body blockquote { border-left: 2px solid rgba(0,0,0,.15); margin: 1em 0; padding-left: 14px; color: rgba(0,0,0,.6); font-style: italic; }
  body a { color: #4338ca; }
  body ul { padding-left: 1.2em; }
  body li:has(> input[type="checkbox"]) { list-style: none; }
  body ul li input { margin-right: 6px; }
  body ol { padding-left: 1.4em; }
  body table { border-collapse: collapse; margin: 1em 0; font-size: 14px; }
  body th, body td { border: 1px solid rgba(0,0,0,.14); padding: 6px 12px; text-align: left; vertical-align: top; }
  body tr { break-inside: avoid; }
  body h1, body h2, body h3 { break-after: avoid; }
  body th { font-weight: 600; background: rgba(0,0,0,.04); }
`,
    );
  });

  it("scopes every rule to the print root for printing", () => {
    expect(exportStyles("#print-root")).toBe(
      `
  #print-root { font-family: "IBM Plex Sans", system-ui, sans-serif; line-height: 1.65; max-width: 640px; margin: 48px auto; padding: 0 24px; color: #1c1c1a; }
  #print-root h1 { font-size: 26px; letter-spacing: -0.01em; }
  #print-root h2 { font-size: 18px; margin-top: 1.6em; }
  #print-root code { font-family: "IBM Plex Mono", ui-monospace, monospace; background: rgba(0,0,0,.06); padding: 1px 4px; border-radius: 4px; }
  #print-root pre { font-family: "IBM Plex Mono", ui-monospace, monospace; font-size: 13px; background: rgba(0,0,0,.04); padding: 10px 14px; border-radius: 6px; overflow-x: auto; white-space: pre-wrap; }
  #print-root pre code { background: none; padding: 0; }
  #print-root figure.mermaid { margin: 1.2em 0; text-align: center; break-inside: avoid; }
  #print-root figure.mermaid svg { max-width: 100%; height: auto; }
  #print-root blockquote { border-left: 2px solid rgba(0,0,0,.15); margin: 1em 0; padding-left: 14px; color: rgba(0,0,0,.6); font-style: italic; }
  #print-root a { color: #4338ca; }
  #print-root ul { padding-left: 1.2em; }
  #print-root li:has(> input[type="checkbox"]) { list-style: none; }
  #print-root ul li input { margin-right: 6px; }
  #print-root ol { padding-left: 1.4em; }
  #print-root table { border-collapse: collapse; margin: 1em 0; font-size: 14px; }
  #print-root th, #print-root td { border: 1px solid rgba(0,0,0,.14); padding: 6px 12px; text-align: left; vertical-align: top; }
  #print-root tr { break-inside: avoid; }
  #print-root h1, #print-root h2, #print-root h3 { break-after: avoid; }
  #print-root th { font-weight: 600; background: rgba(0,0,0,.04); }
`,
    );
  });
});

describe("standaloneHtml", () => {
  it("is the document of lines with the escaped title, the body stylesheet and the body", () => {
    const body = "<h1>Hi</h1>\n<p>there</p>";
    expect(standaloneHtml('Q&A <draft> "1"', body)).toBe(
      `<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Q&amp;A &lt;draft&gt; &quot;1&quot;</title>
<style>${exportStyles("body")}</style>
</head>
<body>
<h1>Hi</h1>
<p>there</p>
</body>
</html>`,
    );
  });
});

describe("renderMermaidBlocks", () => {
  it("answers HTML without diagram blocks unchanged and asks the service nothing", async () => {
    const html = markdownToHtml("# T\n\n```js\nx\n```");
    expect(await renderMermaidBlocks(html, "export")).toBe(html);
    expect(renderMermaid).not.toHaveBeenCalled();
  });

  it("sets SVG text in as it is, keeps a failed block, and asks in document order", async () => {
    // Texts that mean something to String.replace as a replacement pattern.
    const svg = "<svg><text>$& $$ $' $` $1</text></svg>";
    answers.set('graph LR\n  A["a & b"] --> B', { svg });
    answers.set("pie\n  x", { svg: "<svg>pie $&</svg>" });
    const html = markdownToHtml(
      [
        "Before",
        "```mermaid",
        'graph LR\n  A["a & b"] --> B',
        "```",
        "Between",
        "```mermaid",
        "not a diagram <x>",
        "```",
        "```mermaid",
        "pie\n  x",
        "```",
        "After",
      ].join("\n"),
    );
    expect(await renderMermaidBlocks(html, "light")).toBe(
      [
        "<p>Before</p>",
        `<figure class="mermaid">${svg}</figure>`,
        "<p>Between</p>",
        '<pre class="mermaid">not a diagram &lt;x&gt;</pre>',
        '<figure class="mermaid"><svg>pie $&</svg></figure>',
        "<p>After</p>",
      ].join("\n"),
    );
    expect(vi.mocked(renderMermaid).mock.calls).toEqual([
      ['graph LR\n  A["a & b"] --> B', "light"],
      ["not a diagram <x>", "light"],
      ["pie\n  x", "light"],
    ]);
  });
});
