import { HighlightStyle, syntaxTree } from "@codemirror/language";
import { Prec, RangeSetBuilder, type Extension, type Range } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { NodeProp, NodeType, Tree, TreeBuffer } from "@lezer/common";
import { highlightTree } from "@lezer/highlight";
import {
  lineSpans,
  patchDecorations,
  reparsedSpans,
  sameRangesMoved,
  type Span,
} from "./patchDecorations";

/**
 * The part of a syntax tree that can touch [from, to]: a tree of the same top
 * node holding only those of its children (seen through the anonymous nodes
 * that balance a long list of children) that overlap the range, at their own
 * positions. Highlighting it over [from, to] gives what highlighting the
 * whole tree over that range gives, since a child outside the range adds
 * nothing there; but reaching the range costs in proportion to the tree's
 * depth instead of to the number of blocks before it, which matters in a long
 * note, where the top node has thousands of children.
 */
export function treeSliceFor(tree: Tree, from: number, to: number): Tree {
  const children: (Tree | TreeBuffer)[] = [];
  const positions: number[] = [];
  const collect = (node: Tree, offset: number) => {
    for (let i = 0; i < node.children.length; i++) {
      const child = node.children[i]!;
      const start = offset + node.positions[i]!;
      if (start + child.length < from || start > to) continue;
      if (child instanceof Tree && child.type === NodeType.none && !child.prop(NodeProp.mounted))
        collect(child, start);
      else {
        children.push(child);
        positions.push(start);
      }
    }
  };
  if (tree.prop(NodeProp.mounted)) return tree;
  collect(tree, 0);
  return new Tree(tree.type, children, positions, tree.length);
}

/**
 * Highlights the visible ranges with one style, as CodeMirror's own syntax
 * highlighting does (same marks, rebuilt on the same occasions, mapped while
 * the tree has not reached the viewport yet), except that each range is
 * highlighted from a slice of the tree that reaches it directly. The stock
 * highlighter walks every block before the viewport on each key press: about
 * 3 ms in a note of 20,000 lines, more in one full of tables. And when a
 * change leaves the same lines in view, only the blocks it fell in are
 * highlighted again and the rest of the marks move with the text, so a key
 * press costs the same however many marks are in view.
 */
export function viewHighlightingPlugin(style: HighlightStyle) {
  const marks: Record<string, Decoration> = Object.create(null);
  const highlight = (tree: Tree, from: number, to: number, add: (r: Range<Decoration>) => void) =>
    highlightTree(
      treeSliceFor(tree, from, to),
      style,
      (from, to, cls) => add((marks[cls] ??= Decoration.mark({ class: cls })).range(from, to)),
      from,
      to,
    );
  const build = (view: EditorView, tree: Tree): DecorationSet => {
    if (!tree.length) return Decoration.none;
    const builder = new RangeSetBuilder<Decoration>();
    for (const { from, to } of view.visibleRanges)
      highlight(tree, from, to, (r) => builder.add(r.from, r.to, r.value));
    return builder.finish();
  };
  const end = (ranges: readonly { to: number }[]) => ranges[ranges.length - 1]?.to ?? 0;

  const plugin = ViewPlugin.fromClass(
    class {
      tree: Tree;
      decorations: DecorationSet;
      decoratedTo: number;
      /** The visible ranges the decorations were made for. */
      visible: readonly { from: number; to: number }[];
      constructor(view: EditorView) {
        this.tree = syntaxTree(view.state);
        this.decorations = build(view, this.tree);
        this.decoratedTo = view.viewport.to;
        this.visible = view.visibleRanges;
      }
      update(update: ViewUpdate) {
        const tree = syntaxTree(update.state);
        const { viewport, visibleRanges } = update.view;
        const decoratedTo = update.changes.mapPos(this.decoratedTo, 1);
        if (
          tree.length < viewport.to &&
          tree.type === this.tree.type &&
          decoratedTo >= viewport.to
        ) {
          // The parse has not reached the viewport: keep the marks drawn until it has.
          this.decorations = this.decorations.map(update.changes);
          this.decoratedTo = decoratedTo;
          this.visible = visibleRanges;
        } else if (tree !== this.tree || update.viewportChanged) {
          const spans = this.patchable(update, tree);
          this.decorations = spans
            ? patchDecorations(
                this.decorations,
                update.changes,
                spans,
                visibleRanges,
                (from, to) => {
                  const out: Range<Decoration>[] = [];
                  highlight(tree, from, to, (r) => out.push(r));
                  return out;
                },
              )
            : build(update.view, tree);
          this.tree = tree;
          this.decoratedTo = viewport.to;
          this.visible = visibleRanges;
        }
      }
      // With the same lines in view, moved by a change that was parsed
      // along with it, only the blocks the change fell in are highlighted
      // again; null when everything must be.
      patchable(update: ViewUpdate, tree: Tree): Span[] | null {
        if (!sameRangesMoved(this.visible, update.changes, update.view.visibleRanges)) return null;
        if (tree === this.tree) return [];
        if (
          !update.docChanged ||
          this.tree !== syntaxTree(update.startState) ||
          this.tree.length < end(this.visible) ||
          tree.length < end(update.view.visibleRanges)
        )
          return null;
        const spans = reparsedSpans(update.changes, this.tree, tree);
        return spans && lineSpans(update.state.doc, spans);
      }
    },
    { decorations: (v) => v.decorations },
  );
  return plugin;
}

/** The highlighting of `viewHighlightingPlugin`, with its style's rules, ahead of other marks. */
export function viewHighlighting(style: HighlightStyle): Extension {
  return [
    style.module ? EditorView.styleModule.of(style.module) : [],
    Prec.high(viewHighlightingPlugin(style)),
  ];
}
