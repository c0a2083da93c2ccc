// The print root: a hidden element of the page that holds what a PDF export
// prints. The page's print rules (styles/print.css) show it alone on paper.
import { exportStyles } from "./exportHtml";

export const PRINT_ROOT_ID = "print-root";

/**
 * Gives every element with an id inside each SVG under `root` an id of its
 * own, `${prefix}${n}-` before the old one (n counts the SVGs), and points
 * the SVG's references (url(#…), href="#…", "#…" in its style sheets) at the
 * new ids. The editor may show the same SVG text at the same time; with
 * shared ids a marker reference would find the editor's copy, which is not
 * printed, and arrowheads would vanish from the paper.
 */
export function giveOwnIds(root: ParentNode, prefix: string): void {
  root.querySelectorAll("svg").forEach((svg, n) => {
    if (svg.parentElement?.closest("svg")) return; // renamed with its outer SVG
    const renamed = new Map<string, string>();
    const withIds = [svg, ...svg.querySelectorAll("[id]")].filter((e) => e.id !== "");
    for (const element of withIds) {
      const id = `${prefix}${n + 1}-${element.id}`;
      renamed.set(element.id, id);
      element.id = id;
    }
    if (renamed.size === 0) return;
    // Each pattern ends its match with the id, so the id is cut off the end.
    const renameRef = (whole: string, id: string) => {
      const next = renamed.get(id);
      return next === undefined ? whole : whole.slice(0, whole.length - id.length) + next;
    };
    for (const element of [svg, ...svg.querySelectorAll("*")]) {
      for (const attribute of [...element.attributes]) {
        const { name, value } = attribute;
        let next = value;
        if ((name === "href" || name === "xlink:href") && value.startsWith("#"))
          next = renameRef(value, value.slice(1));
        else if (value.includes("url(")) next = value.replace(URL_REF, renameRef);
        if (next !== value) element.setAttribute(name, next);
      }
      if (element.localName === "style" && element.textContent)
        element.textContent = element.textContent.replace(CSS_ID, renameRef);
    }
  });
}

// url(#id), url('#id') or url("#id"), up to the end of the id.
const URL_REF = /url\(\s*['"]?#([^'")\s]+)/g;
// An id selector or url(#id) in style text.
const CSS_ID = /#(-?[A-Za-z_\u00a0-\uffff][\w\u00a0-\uffff-]*)/g;

/**
 * Puts the export into the print root (made on first use), under the export
 * stylesheet scoped to it, and settles once the web view has laid it out.
 */
export async function fillPrintRoot(html: string): Promise<void> {
  let root = document.getElementById(PRINT_ROOT_ID);
  if (!root) {
    root = document.createElement("div");
    root.id = PRINT_ROOT_ID;
    document.body.appendChild(root);
  }
  root.innerHTML = `<style>${exportStyles(`#${PRINT_ROOT_ID}`)}</style>${html}`;
  giveOwnIds(root, `${PRINT_ROOT_ID}-`);
  void root.offsetHeight; // lays the new content out now
  await new Promise((settle) => setTimeout(settle, 0));
}
