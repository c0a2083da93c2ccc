import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import {
  Decoration,
  ViewPlugin,
  type DecorationSet,
  type EditorView,
  type ViewUpdate,
} from "@codemirror/view";
import { mermaidSource } from "./diagramSource";
import { BulletWidget } from "./bullet";
import { lineMarker } from "./lines";
import { cursorLines } from "./selection";
import { CheckboxWidget } from "./taskBox";

/** Hides a Markdown mark away from the selection's lines. */
export const hideDecoration = Decoration.replace({});
/** Shows a Markdown mark faint on the selection's lines. */
export const dimDecoration = Decoration.mark({ class: "cm-rm-mark" });
/** Inline code, its backticks included. */
export const inlineCodeDecoration = Decoration.mark({ class: "cm-rm-code" });

const headingLines = [1, 2, 3, 4, 5, 6].map((n) => Decoration.line({ class: `cm-rm-h${n}` }));
const quoteLine = Decoration.line({ class: "cm-rm-quote" });
const taskLine = Decoration.line({ class: "cm-rm-task" });
const bullet = Decoration.replace({ widget: new BulletWidget() });

export interface InlineEntry {
  from: number;
  to: number;
  decoration: Decoration;
  kind: "line" | "mark" | "replace";
}

// Marks whose whole node is hidden away from the selection's lines.
const MARK_NODES = new Set(["EmphasisMark", "StrikethroughMark", "CodeMark", "LinkMark"]);

/**
 * The entries of one pass over `ranges`, sorted and with overlapping replaces
 * resolved: the line-start patterns of every line the ranges meet, then the
 * syntax tree as far as it is parsed, leaving tables and diagram blocks alone.
 */
export function inlineEntries(
  state: EditorState,
  ranges: readonly { from: number; to: number }[],
): InlineEntry[] {
  const cursor = cursorLines(state);
  const entries: InlineEntry[] = [];
  const hideOrDim = (from: number, to: number, onCursorLine: boolean) => {
    if (from < to)
      entries.push(
        onCursorLine
          ? { from, to, decoration: dimDecoration, kind: "mark" }
          : { from, to, decoration: hideDecoration, kind: "replace" },
      );
  };

  for (const { from, to } of ranges) {
    for (let pos = from; pos <= to;) {
      const line = state.doc.lineAt(pos);
      lineEntries(line.from, line.text, cursor.has(line.number), entries, hideOrDim);
      pos = line.to + 1;
    }
  }

  const tree = syntaxTree(state);
  const onCursorLine = (pos: number) => cursor.has(state.doc.lineAt(pos).number);
  for (const { from, to } of ranges) {
    tree.iterate({
      from,
      to,
      enter(node) {
        switch (node.name) {
          case "Table":
            return false;
          case "FencedCode":
            if (mermaidSource(node.node, state) !== null) return false;
            return;
          case "InlineCode":
            entries.push({
              from: node.from,
              to: node.to,
              decoration: inlineCodeDecoration,
              kind: "mark",
            });
            return;
          case "URL": {
            const parent = node.node.parent?.name;
            if (parent === "Link" || parent === "Image")
              hideOrDim(node.from, node.to, onCursorLine(node.from));
            return;
          }
          default:
            if (MARK_NODES.has(node.name)) hideOrDim(node.from, node.to, onCursorLine(node.from));
        }
      },
    });
  }

  return resolveOverlaps(entries);
}

/**
 * Sorts entries by start, then end, and drops each replace that starts inside
 * an earlier kept replace: of two overlapping replaces the one that starts
 * first wins, and of two that start together the shorter. Line and mark
 * entries are always kept.
 */
export function resolveOverlaps(entries: InlineEntry[]): InlineEntry[] {
  // Stable: entries equal in both ends keep the order they were made in, so
  // a line entry comes before a marker entry at the same place.
  entries.sort((a, b) => a.from - b.from || a.to - b.to);
  let replacedTo = -1;
  return entries.filter((entry) => {
    if (entry.kind !== "replace") return true;
    if (entry.from < replacedTo) return false;
    replacedTo = entry.to;
    return true;
  });
}

function lineEntries(
  lineFrom: number,
  text: string,
  onCursorLine: boolean,
  entries: InlineEntry[],
  hideOrDim: (from: number, to: number, onCursorLine: boolean) => void,
) {
  const marker = lineMarker(text);
  if (!marker) return;
  const from = lineFrom + marker.markerFrom;
  const to = lineFrom + marker.markerTo;
  const line = (decoration: Decoration) =>
    entries.push({ from: lineFrom, to: lineFrom, decoration, kind: "line" });
  switch (marker.kind) {
    case "heading":
      line(headingLines[marker.level - 1]!);
      hideOrDim(from, to, onCursorLine);
      return;
    case "quote":
      line(quoteLine);
      hideOrDim(from, to, onCursorLine);
      return;
    case "task": {
      line(taskLine);
      const box = lineFrom + marker.boxFrom;
      entries.push(
        onCursorLine
          ? { from, to, decoration: dimDecoration, kind: "mark" }
          : {
              from,
              to,
              decoration: Decoration.replace({
                widget: new CheckboxWidget(marker.checked, box, box + 3),
              }),
              kind: "replace",
            },
      );
      return;
    }
    case "bullet":
      entries.push(
        onCursorLine
          ? { from, to, decoration: dimDecoration, kind: "mark" }
          : { from, to, decoration: bullet, kind: "replace" },
      );
  }
}

/** The decorations of the visible lines, for the view as it is now. */
export function buildInlineDecorations(view: EditorView): DecorationSet {
  return Decoration.set(
    inlineEntries(view.state, view.visibleRanges).map((e) =>
      e.kind === "line" ? e.decoration.range(e.from) : e.decoration.range(e.from, e.to),
    ),
    true,
  );
}

/**
 * The line styles, hidden marks, bullets and task boxes of the visible lines.
 * Recomputed when the text, the selection or the viewport changed, and when
 * the parser got further: a long note is parsed in the background, and the
 * marks of lines parsed late (after Ctrl+End, say) would otherwise stay raw.
 */
export const inlineDecorationsPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;

    constructor(view: EditorView) {
      this.decorations = buildInlineDecorations(view);
    }

    update(update: ViewUpdate) {
      if (
        update.docChanged ||
        update.selectionSet ||
        update.viewportChanged ||
        syntaxTree(update.state) !== syntaxTree(update.startState)
      )
        this.decorations = buildInlineDecorations(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
