import { EditorSelection } from "@codemirror/state";
import { EditorView, WidgetType } from "@codemirror/view";
import { inlineMarkdownToHtml } from "../../render/markdown/inline";
import { padCells, splitTableRow, tableAlignments } from "../../render/markdown/table";
import { keepLinksInPlace } from "./links";

/**
 * A Markdown table drawn as a table. Each cell carries, in `data-off`, the
 * offset within the table's source where its text starts, so that a click
 * puts the cursor into that cell of the source; the offsets are relative, and
 * the table's own place is asked of the editor at click time, so the drawing
 * stays right while text above the table changes.
 */
export class TableWidget extends WidgetType {
  constructor(readonly source: string) {
    super();
  }

  eq(other: TableWidget): boolean {
    return other.source === this.source;
  }

  toDOM(view: EditorView): HTMLElement {
    const lines = this.source.split("\n");
    const starts: number[] = [];
    for (let i = 0, at = 0; i < lines.length; at += lines[i]!.length + 1, i++) starts.push(at);
    const header = splitTableRow(lines[0]!);
    const alignments = tableAlignments(lines[1] ?? "");

    const row = (index: number, tag: "th" | "td") => {
      const line = lines[index]!;
      const tr = document.createElement("tr");
      padCells(splitTableRow(line), header.length, line.length).forEach((cell, column) => {
        const el = document.createElement(tag);
        el.innerHTML = inlineMarkdownToHtml(cell.text);
        const alignment = alignments[column];
        if (alignment) el.style.textAlign = alignment;
        el.dataset.off = String(starts[index]! + cell.offset);
        tr.appendChild(el);
      });
      return tr;
    };

    const table = document.createElement("table");
    const thead = table.appendChild(document.createElement("thead"));
    thead.appendChild(row(0, "th"));
    if (lines.length > 2) {
      const tbody = table.appendChild(document.createElement("tbody"));
      for (let i = 2; i < lines.length; i++) tbody.appendChild(row(i, "td"));
    }
    const inner = document.createElement("div");
    inner.className = "cm-rm-table-inner";
    inner.appendChild(table);
    const outer = document.createElement("div");
    outer.className = "cm-rm-table";
    outer.appendChild(inner);

    outer.addEventListener("mousedown", (event) => {
      event.preventDefault();
      const cell = (event.target as Element | null)?.closest?.("[data-off]");
      const offset = cell && outer.contains(cell) ? Number(cell.getAttribute("data-off")) : 0;
      view.dispatch({ selection: EditorSelection.cursor(view.posAtDOM(outer) + offset) });
      view.focus();
    });
    keepLinksInPlace(outer);
    return outer;
  }

  get estimatedHeight(): number {
    // Rows of 14px text at line height 1.5 with 5px padding and a border,
    // the delimiter row not drawn, and the band's padding.
    return Math.max(1, this.source.split("\n").length - 1) * 32 + 16;
  }

  ignoreEvent(): boolean {
    return true;
  }
}
