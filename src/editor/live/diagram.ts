import { EditorSelection } from "@codemirror/state";
import { EditorView, WidgetType } from "@codemirror/view";
import {
  cachedMermaid,
  renderMermaid,
  type MermaidResult,
  type MermaidVariant,
} from "../../render/diagrams";
import { keepLinksInPlace } from "./links";

/**
 * A diagram block drawn as its diagram, in the light or dark variant. Until
 * the render is done the code shows faint; a failed render shows the code
 * and the first line of the error. A mouse-down puts the cursor at the
 * block's opening fence, found at click time.
 */
export class MermaidWidget extends WidgetType {
  constructor(
    readonly source: string,
    readonly dark: boolean,
  ) {
    super();
  }

  eq(other: MermaidWidget): boolean {
    return other.source === this.source && other.dark === this.dark;
  }

  toDOM(view: EditorView): HTMLElement {
    const dom = document.createElement("div");
    dom.className = "cm-rm-mermaid";
    const variant: MermaidVariant = this.dark ? "dark" : "light";
    const cached = cachedMermaid(this.source, variant);
    if (cached) {
      show(dom, this.source, cached);
    } else {
      dom.classList.add("pending");
      dom.appendChild(codeBlock(this.source));
      // Shown when it arrives, on screen or not; the height changed.
      void renderMermaid(this.source, variant).then((result) => {
        show(dom, this.source, result);
        view.requestMeasure();
      });
    }
    dom.addEventListener("mousedown", (event) => {
      event.preventDefault();
      view.dispatch({ selection: EditorSelection.cursor(view.posAtDOM(dom)) });
      view.focus();
    });
    keepLinksInPlace(dom);
    return dom;
  }

  get estimatedHeight(): number {
    return 240;
  }

  ignoreEvent(): boolean {
    return true;
  }
}

function codeBlock(source: string): HTMLPreElement {
  const pre = document.createElement("pre");
  pre.textContent = source;
  return pre;
}

function show(dom: HTMLElement, source: string, result: MermaidResult) {
  dom.classList.remove("pending");
  if ("svg" in result) {
    dom.innerHTML = result.svg;
    return;
  }
  dom.classList.add("error");
  const message = document.createElement("div");
  message.className = "cm-rm-mermaid-error";
  message.textContent = result.error.split("\n", 1)[0]!;
  dom.replaceChildren(codeBlock(source), message);
}
