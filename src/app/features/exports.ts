// The exports: the shown document as a PDF through printing, as a standalone
// HTML file handed to the web view as a download, or as an HTML fragment on
// the clipboard. Everything happens on the page; the web view's own print
// dialog, download handling and clipboard take it from there.
import type { ExportKind } from "../../common/types";
import { exportName, renderMermaidBlocks, standaloneHtml } from "../../render/exportHtml";
import { markdownToHtml } from "../../render/markdown";
import { fillPrintRoot } from "../../render/printRoot";
import { activeDocOf } from "../state";
import { feature, run, type FeatureEnv } from "./feature";

/**
 * How long a download's object URL is kept. A web view may fetch the file
 * only after `click` has returned (WebKit does, from another process), so
 * releasing it at once can leave an empty or failed download.
 */
export const DOWNLOAD_URL_LIFETIME_MS = 60_000;

/** Hands `text` to the web view as a download of a file called `name`. */
export function downloadText(name: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

/** Plain text on the clipboard; a refused or missing clipboard shows nothing. */
export function copyText(text: string): void {
  navigator.clipboard?.writeText(text).catch(() => undefined);
}

/**
 * The exports feature: exports the shown document as PDF, HTML file or HTML on the clipboard;
 * without a shown document it does nothing, and a failure is only logged.
 */
export function createExports(env: FeatureEnv) {
  async function exportDocument(kind: ExportKind): Promise<void> {
    const state = env.state();
    const doc = activeDocOf(state.docs, state.activePath);
    if (!doc) return;
    let html = markdownToHtml(doc.text);
    if (html.includes('<pre class="mermaid">'))
      html = await renderMermaidBlocks(html, kind === "pdf" ? "light" : "export");
    const name = exportName(doc.name);

    if (kind === "copy-html") return copyText(html);
    if (kind === "html")
      return downloadText(`${name}.html`, standaloneHtml(name, html), "text/html");

    await fillPrintRoot(html);
    await env.backend.printPage(name);
  }

  return feature({
    /** Starts an export; callers do not wait for it. */
    exportDocument: (kind: ExportKind) => run(exportDocument(kind)),
    actions: {
      export_pdf: () => run(exportDocument("pdf")),
      export_html: () => run(exportDocument("html")),
      export_copy: () => run(exportDocument("copy-html")),
    },
  });
}
