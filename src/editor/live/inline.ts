import { syntaxTree } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import {
  Decoration,
  ViewPlugin,
  type DecorationSet,
  type EditorView,
  type ViewUpdate,
} from "@codemirror/view";
import type { Tree } from "@lezer/common";
import {
  lineSpans,
  patchDecorations,
  reparsedSpans,
  sameRangesMoved,
  type Span,
} from "../patchDecorations";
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

// The decorations of some ranges of the view's text.
function inlineRanges(state: EditorState, ranges: readonly { from: number; to: number }[]) {
  return inlineEntries(state, ranges).map((e) =>
    e.kind === "line" ? e.decoration.range(e.from) : e.decoration.range(e.from, e.to),
  );
}

/** The decorations of the visible lines, for the view as it is now. */
export function buildInlineDecorations(view: EditorView): DecorationSet {
  return Decoration.set(inlineRanges(view.state, view.visibleRanges), true);
}

// The lines of each selection range, of the old selection moved through the
// changes and of the new one: where marks turn from hidden to faint or back.
function selectionSpans(update: ViewUpdate): Span[] {
  const spans: Span[] = [];
  for (const r of update.startState.selection.ranges)
    spans.push([update.changes.mapPos(r.from, -1), update.changes.mapPos(r.to, 1)]);
  for (const r of update.state.selection.ranges) spans.push([r.from, r.to]);
  return spans;
}

/**
 * The line styles, hidden marks, bullets and task boxes of the visible lines.
 * Recomputed when the text, the selection or the viewport changed, and when
 * the parser got further: a long note is parsed in the background, and the
 * marks of lines parsed late (after Ctrl+End, say) would otherwise stay raw.
 * A key press or a cursor move with the same lines in view recomputes only
 * the blocks the change fell in and the lines of the selection, old and new;
 * the rest moves with the text, so the editor compares only those.
 */
export const inlineDecorationsPlugin = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    visible: readonly { from: number; to: number }[];

    constructor(view: EditorView) {
      this.decorations = buildInlineDecorations(view);
      this.visible = view.visibleRanges;
    }

    update(update: ViewUpdate) {
      const tree = syntaxTree(update.state);
      const startTree = syntaxTree(update.startState);
      if (
        !update.docChanged &&
        !update.selectionSet &&
        !update.viewportChanged &&
        tree === startTree
      )
        return;
      const { view } = update;
      const spans = this.patchable(update, startTree, tree);
      this.decorations = spans
        ? patchDecorations(
            this.decorations,
            update.changes,
            spans,
            view.visibleRanges,
            (from, to) => inlineRanges(update.state, [{ from, to }]),
          )
        : buildInlineDecorations(view);
      this.visible = view.visibleRanges;
    }

    // The spans to recompute, or null when everything must be: the lines in
    // view are not the old ones moved, or the tree changed without the text
    // or does not reach as far as they do.
    patchable(update: ViewUpdate, startTree: Tree, tree: Tree): Span[] | null {
      const visible = update.view.visibleRanges;
      if (!sameRangesMoved(this.visible, update.changes, visible)) return null;
      if (tree !== startTree) {
        const end = (ranges: readonly { to: number }[]) => ranges[ranges.length - 1]?.to ?? 0;
        if (
          !update.docChanged ||
          startTree.length < end(this.visible) ||
          tree.length < end(visible)
        )
          return null;
      }
      const reparsed = update.docChanged ? reparsedSpans(update.changes, startTree, tree) : [];
      if (!reparsed) return null;
      return lineSpans(update.state.doc, [...reparsed, ...selectionSpans(update)]);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
