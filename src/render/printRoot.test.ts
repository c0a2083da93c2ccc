import { afterEach, describe, expect, it } from "vitest";
import { exportStyles } from "./exportHtml";
import { fillPrintRoot, giveOwnIds } from "./printRoot";

afterEach(() => document.getElementById("print-root")?.remove());

// The shape of a rendered flowchart: the root id in its style sheet, markers
// referenced by url(#…), and a use element pointing at a node by href.
const flowchart = (id: string) =>
  `<svg id="${id}" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">` +
  `<style>#${id}{fill:#333;}#${id} .edge{stroke:#fff;}#${id}_x{a:b}</style>` +
  `<marker id="${id}_pointEnd"></marker>` +
  `<g id="${id}-node-A"></g>` +
  `<path marker-end="url(#${id}_pointEnd)" style="marker-start: url('#${id}_pointEnd')"></path>` +
  `<use href="#${id}-node-A" xlink:href="#${id}-node-A"></use>` +
  `<a href="#elsewhere"></a></svg>`;

// Parsed as XML: the test DOM's HTML parser drops a style element inside an SVG.
function svgElement(text: string): Element {
  const parsed = new DOMParser().parseFromString(text, "image/svg+xml");
  return document.importNode(parsed.documentElement, true);
}

describe("giveOwnIds", () => {
  it("renames each SVG's ids and every reference to them, and nothing else", () => {
    const host = document.createElement("div");
    host.append(svgElement(flowchart("m1")), svgElement(flowchart("m1")));
    giveOwnIds(host, "p-");
    const [first, second] = [...host.querySelectorAll("svg")];
    expect(first.id).toBe("p-1-m1");
    expect(second.id).toBe("p-2-m1");
    expect(first.querySelector("style")!.textContent).toBe(
      "#p-1-m1{fill:#333;}#p-1-m1 .edge{stroke:#fff;}#m1_x{a:b}",
    );
    expect(first.querySelector("marker")!.id).toBe("p-1-m1_pointEnd");
    const path = first.querySelector("path")!;
    expect(path.getAttribute("marker-end")).toBe("url(#p-1-m1_pointEnd)");
    expect(path.getAttribute("style")).toBe("marker-start: url('#p-1-m1_pointEnd')");
    const use = second.querySelector("use")!;
    expect(use.getAttribute("href")).toBe("#p-2-m1-node-A");
    expect(use.getAttribute("xlink:href")).toBe("#p-2-m1-node-A");
    expect(first.querySelector("a")!.getAttribute("href")).toBe("#elsewhere");
    // No id is shared with the other copy or with the original text.
    const ids = [...host.querySelectorAll("[id]")].map((e) => e.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.some((id) => id.startsWith("m1"))).toBe(false);
  });
});

describe("fillPrintRoot", () => {
  it("makes one root on first use and replaces its content on the next", async () => {
    await fillPrintRoot("<p>first</p>");
    await fillPrintRoot(
      '<p>second</p><figure class="mermaid"><svg id="tavro-mermaid-1"></svg></figure>',
    );
    const roots = document.querySelectorAll("#print-root");
    expect(roots).toHaveLength(1);
    const root = roots[0];
    expect(root.parentElement).toBe(document.body);
    expect(root.querySelector("style")!.textContent).toBe(exportStyles("#print-root"));
    expect(root.querySelector("p")!.textContent).toBe("second");
    expect(root.textContent).not.toContain("first");
    // The editor may show the same SVG; the printed copy has ids of its own.
    expect(root.querySelector("svg")!.id).toBe("print-root-1-tavro-mermaid-1");
  });
});
