import { EditorView, WidgetType } from "@codemirror/view";
import { lineMarker } from "./lines";

const SVG = "http://www.w3.org/2000/svg";

function checkMark(): SVGSVGElement {
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("width", "9");
  svg.setAttribute("height", "7");
  svg.setAttribute("viewBox", "0 0 9 7");
  svg.setAttribute("fill", "none");
  const path = document.createElementNS(SVG, "path");
  path.setAttribute("d", "M1 3.5l2.2 2.2L8 1");
  path.setAttribute("stroke", "currentColor");
  path.setAttribute("stroke-width", "1.6");
  path.setAttribute("stroke-linecap", "round");
  path.setAttribute("stroke-linejoin", "round");
  svg.appendChild(path);
  return svg;
}

/**
 * Flips the task box of the line that holds `pos`: "[x]" or "[X]" becomes
 * "[ ]", "[ ]" becomes "[x]". The box is read from the text as it is now, so
 * the toggle changes the right characters however the text moved since the
 * box was drawn. Nothing happens in a read-only editor or when the line no
 * longer holds a task.
 */
export function toggleTaskAt(view: EditorView, pos: number): boolean {
  if (view.state.readOnly) return false;
  const line = view.state.doc.lineAt(pos);
  const marker = lineMarker(line.text);
  if (marker?.kind !== "task") return false;
  const from = line.from + marker.boxFrom;
  view.dispatch({
    changes: { from, to: from + 3, insert: marker.checked ? "[ ]" : "[x]" },
    userEvent: "input",
  });
  return true;
}

/**
 * A task line's marker (list sign, blank, box and the blank after it) drawn as
 * a check box. `from` and `to` are the offsets of the box's three characters
 * when it was drawn; the click itself finds them again from the widget's
 * place in the document.
 */
export class CheckboxWidget extends WidgetType {
  constructor(
    readonly checked: boolean,
    readonly from: number,
    readonly to: number,
  ) {
    super();
  }

  // Equal whatever the offsets: a click reads its place at click time, so a
  // box that only moved with the text above it keeps its element (comparing
  // offsets redrew every box below the cursor on each key press).
  eq(other: CheckboxWidget): boolean {
    return other.checked === this.checked;
  }

  toDOM(view: EditorView): HTMLElement {
    const box = document.createElement("span");
    box.className = this.checked ? "cm-rm-checkbox checked" : "cm-rm-checkbox";
    box.setAttribute("aria-hidden", "true");
    if (this.checked) box.appendChild(checkMark());
    // Any button: the editor neither moves its cursor nor takes the focus.
    box.addEventListener("mousedown", (event) => {
      event.preventDefault();
      toggleTaskAt(view, view.posAtDOM(box));
    });
    return box;
  }

  ignoreEvent(): boolean {
    return false;
  }
}
