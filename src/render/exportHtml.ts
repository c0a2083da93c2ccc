// What every export is made of: the export's name, the converted HTML with
// its diagrams rendered to SVG, the fixed export stylesheet, and the
// standalone HTML document. Pure apart from the diagram service.
import { renderMermaid, type MermaidVariant } from "./diagrams";
import { escapeHtml } from "./markdown";

/** The document's name without its last extension: "notes.md" gives "notes". */
export function exportName(documentName: string): string {
  const dot = /\.[^.]+$/.exec(documentName);
  return dot ? documentName.slice(0, dot.index) : documentName;
}

/** A diagram block of the converter's output: the escaped source between the two tags. */
export const mermaidBlockPattern = /<pre class="mermaid">([\s\S]*?)<\/pre>/g;

/** Undoes `escapeHtml`: the four entities back to their characters, "&amp;" last. */
export function unescapeHtml(text: string): string {
  return text
    .split("&quot;")
    .join('"')
    .split("&gt;")
    .join(">")
    .split("&lt;")
    .join("<")
    .split("&amp;")
    .join("&");
}

/**
 * The HTML with every diagram block that rendered replaced by a figure
 * holding its SVG; a block that failed stays as it was. All diagrams are
 * asked for at once, so the service renders them in document order.
 */
export async function renderMermaidBlocks(html: string, variant: MermaidVariant): Promise<string> {
  const blocks = [...html.matchAll(mermaidBlockPattern)];
  if (blocks.length === 0) return html;
  const answers = await Promise.all(
    blocks.map((block) => renderMermaid(unescapeHtml(block[1]), variant)),
  );
  // Written piece by piece: the SVG is text to keep as it is, never a
  // replacement pattern in which "$&" or "$'" would mean something.
  let out = "";
  let from = 0;
  blocks.forEach((block, i) => {
    const answer = answers[i];
    const start = block.index ?? 0;
    out += html.slice(from, start);
    out += "svg" in answer ? `<figure class="mermaid">${answer.svg}</figure>` : block[0];
    from = start + block[0].length;
  });
  return out + html.slice(from);
}

const MONO = '"IBM Plex Mono", ui-monospace, monospace';

// [selectors after the scope, declarations]; "" stands for the scope alone.
const exportRules: ReadonlyArray<readonly [readonly string[], string]> = [
  [
    [""],
    'font-family: "IBM Plex Sans", system-ui, sans-serif; line-height: 1.65; max-width: 640px; margin: 48px auto; padding: 0 24px; color: #1c1c1a',
  ],
  [["h1"], "font-size: 26px; letter-spacing: -0.01em"],
  [["h2"], "font-size: 18px; margin-top: 1.6em"],
  [
    ["code"],
    `font-family: ${MONO}; background: rgba(0,0,0,.06); padding: 1px 4px; border-radius: 4px`,
  ],
  [
    ["pre"],
    `font-family: ${MONO}; font-size: 13px; background: rgba(0,0,0,.04); padding: 10px 14px; border-radius: 6px; overflow-x: auto; white-space: pre-wrap`,
  ],
  [["pre code"], "background: none; padding: 0"],
  [["figure.mermaid"], "margin: 1.2em 0; text-align: center; break-inside: avoid"],
  [["figure.mermaid svg"], "max-width: 100%; height: auto"],
  [
    ["blockquote"],
    "border-left: 2px solid rgba(0,0,0,.15); margin: 1em 0; padding-left: 14px; color: rgba(0,0,0,.6); font-style: italic",
  ],
  [["a"], "color: #4338ca"],
  [["ul"], "padding-left: 1.2em"],
  [['li:has(> input[type="checkbox"])'], "list-style: none"],
  [["ul li input"], "margin-right: 6px"],
  [["ol"], "padding-left: 1.4em"],
  [["table"], "border-collapse: collapse; margin: 1em 0; font-size: 14px"],
  [
    ["th", "td"],
    "border: 1px solid rgba(0,0,0,.14); padding: 6px 12px; text-align: left; vertical-align: top",
  ],
  [["tr"], "break-inside: avoid"],
  [["h1", "h2", "h3"], "break-after: avoid"],
  [["th"], "font-weight: 600; background: rgba(0,0,0,.04)"],
];

/**
 * The export stylesheet with every selector under `scope` ("body" for the
 * HTML file, "#print-root" for printing): a line feed, one rule per line
 * indented by two spaces, and a final line feed.
 */
export function exportStyles(scope: string): string {
  const rules = exportRules.map(([selectors, declarations]) => {
    const scoped = selectors.map((s) => (s === "" ? scope : `${scope} ${s}`)).join(", ");
    return `  ${scoped} { ${declarations}; }`;
  });
  return `\n${rules.join("\n")}\n`;
}

/** A complete HTML document: the title, the export stylesheet and the body, nothing else. */
export function standaloneHtml(title: string, body: string): string {
  return [
    "<!DOCTYPE html>",
    "<html>",
    "<head>",
    '<meta charset="utf-8">',
    `<title>${escapeHtml(title)}</title>`,
    `<style>${exportStyles("body")}</style>`,
    "</head>",
    "<body>",
    body,
    "</body>",
    "</html>",
  ].join("\n");
}
