import { HighlightStyle, syntaxTree } from "@codemirror/language";
import { Prec, RangeSetBuilder, type Extension } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import { NodeProp, NodeType, Tree, TreeBuffer } from "@lezer/common";
import { highlightTree } from "@lezer/highlight";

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
 * 3 ms in a note of 20,000 lines, more in one full of tables.
 */
export function viewHighlighting(style: HighlightStyle): Extension {
  const marks: Record<string, Decoration> = Object.create(null);
  const build = (view: EditorView, tree: Tree): DecorationSet => {
    if (!tree.length) return Decoration.none;
    const builder = new RangeSetBuilder<Decoration>();
    for (const { from, to } of view.visibleRanges) {
      highlightTree(
        treeSliceFor(tree, from, to),
        style,
        (from, to, cls) => builder.add(from, to, (marks[cls] ??= Decoration.mark({ class: cls }))),
        from,
        to,
      );
    }
    return builder.finish();
  };

  const plugin = ViewPlugin.fromClass(
    class {
      tree: Tree;
      decorations: DecorationSet;
      decoratedTo: number;
      constructor(view: EditorView) {
        this.tree = syntaxTree(view.state);
        this.decorations = build(view, this.tree);
        this.decoratedTo = view.viewport.to;
      }
      update(update: ViewUpdate) {
        const tree = syntaxTree(update.state);
        const { viewport } = update.view;
        const decoratedTo = update.changes.mapPos(this.decoratedTo, 1);
        if (
          tree.length < viewport.to &&
          tree.type === this.tree.type &&
          decoratedTo >= viewport.to
        ) {
          // The parse has not reached the viewport: keep the marks drawn until it has.
          this.decorations = this.decorations.map(update.changes);
          this.decoratedTo = decoratedTo;
        } else if (tree !== this.tree || update.viewportChanged) {
          this.tree = tree;
          this.decorations = build(update.view, tree);
          this.decoratedTo = viewport.to;
        }
      }
    },
    { decorations: (v) => v.decorations },
  );
  return [style.module ? EditorView.styleModule.of(style.module) : [], Prec.high(plugin)];
}
