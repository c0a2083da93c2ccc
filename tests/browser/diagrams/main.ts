// A page holding only the diagram service and the page's fonts, built and
// served under the page's content-security policy by diagrams.test.ts, which
// drives it through `window.diagrams`.
import "../../../src/styles/fonts";
import { cachedMermaid, renderMermaid } from "../../../src/render/diagrams";

export interface DiagramsPage {
  renderMermaid: typeof renderMermaid;
  cachedMermaid: typeof cachedMermaid;
  /** Renders and sets the SVG (or the error, as text) into the page, as the editor does. */
  show(source: string, variant: "light" | "dark" | "export"): Promise<string | null>;
  violations: string[];
}

declare global {
  interface Window {
    diagrams: DiagramsPage;
  }
}

const violations: string[] = [];
document.addEventListener("securitypolicyviolation", (event) => {
  violations.push(`${event.violatedDirective} ${event.blockedURI}`);
});

window.diagrams = {
  renderMermaid,
  cachedMermaid,
  violations,
  async show(source, variant) {
    const result = await renderMermaid(source, variant);
    const figure = document.createElement("figure");
    if ("svg" in result) figure.innerHTML = result.svg;
    else figure.textContent = result.error;
    document.getElementById("out")!.append(figure);
    return "svg" in result ? null : result.error;
  },
};
