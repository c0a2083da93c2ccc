import { syntaxTree } from "@codemirror/language";
import { StateField, type ChangeSet, type EditorState, type Text } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import type { SyntaxNode, Tree } from "@lezer/common";
import { darkModeEffect, darkModeField } from "./darkMode";
import { MermaidWidget } from "./diagram";
import { mermaidSource } from "./diagramSource";
import { selectionTouches } from "./selection";
import { TableWidget } from "./table";

/** A table or diagram at the top level of the document, over whole lines. */
export interface Block {
  kind: "table" | "diagram";
  /** The start of the line holding the node's start. */
  from: number;
  /** The end of the line holding the node's last character. */
  to: number;
  /** A table's lines, or a diagram's code. */
  source: string;
}

/** The blocks found in one syntax tree of one text. */
export interface BlockList {
  tree: Tree;
  doc: Text;
  blocks: readonly Block[];
}

/** Shows a table or diagram as its Markdown source, in the code font. */
export const sourceLineDecoration = Decoration.line({ class: "cm-rm-src" });

// The block of one direct child of the document, or null.
function blockOf(node: SyntaxNode, state: EditorState): Block | null {
  const table = node.name === "Table";
  const diagram = table ? null : mermaidSource(node, state);
  if (!table && diagram === null) return null;
  const from = state.doc.lineAt(node.from).from;
  const to = state.doc.lineAt(Math.max(node.from, node.to - 1)).to;
  return table
    ? { kind: "table", from, to, source: state.sliceDoc(from, to) }
    : { kind: "diagram", from, to, source: diagram! };
}

// The first direct child of the document that starts at or after `pos`.
function childFrom(tree: Tree, pos: number): SyntaxNode | null {
  let node = tree.topNode.childAfter(pos);
  while (node && node.from < pos) node = node.nextSibling;
  return node;
}

// Collects the blocks of `node` and its following siblings, stopping before
// the first one for which `stop` is true; answers where it stopped.
function scan(
  node: SyntaxNode | null,
  state: EditorState,
  into: Block[],
  stop: (node: SyntaxNode) => boolean = () => false,
): SyntaxNode | null {
  for (; node; node = node.nextSibling) {
    if (stop(node)) return node;
    const block = blockOf(node, state);
    if (block) into.push(block);
  }
  return null;
}

/**
 * The tables and diagrams among the document's direct children, as far as
 * the tree is parsed. Nothing inside a list item or a quote counts.
 */
export function findBlocks(state: EditorState): BlockList {
  const tree = syntaxTree(state);
  const blocks: Block[] = [];
  scan(tree.topNode.firstChild, state, blocks);
  return { tree, doc: state.doc, blocks };
}

/**
 * The blocks of `state` found from those of an earlier tree and the changes
 * made since (empty when only the parser got further), looking only at the
 * direct children around the changes and at the part of the document parsed
 * since. Gives what `findBlocks` gives, without its cost in proportion to
 * the note's length on every key press.
 *
 * The old list holds up to the first change and up to the old tree's last
 * child, which the parser may have cut short. From the child that starts
 * before that point (a changed line can join the block before it: a header
 * row, a heading's underline, a lazy continuation) the new tree is read
 * until, from the end of the last change on, a child starts exactly where
 * one of the old tree did: from there the text is the same and the parse
 * starts afresh at the top level, so the old blocks hold again, moved by the
 * length the changes added, up to the old tree's last child. That child and
 * whatever the parser added after it are read from the new tree.
 */
export function updateBlocks(prev: BlockList, state: EditorState, changes: ChangeSet): BlockList {
  const tree = syntaxTree(state);
  const oldLast = prev.tree.topNode.lastChild;
  const oldTail = oldLast ? oldLast.from : 0;
  let firstChange = Infinity;
  let lastChangeEnd = -1;
  changes.iterChangedRanges((fromA, _toA, _fromB, toB) => {
    firstChange = Math.min(firstChange, fromA);
    lastChangeEnd = Math.max(lastChangeEnd, toB);
  });
  const start = tree.topNode.childBefore(Math.min(firstChange, oldTail)) ?? tree.topNode.firstChild;
  const scanFrom = start ? start.from : 0;
  const blocks = prev.blocks.filter((b) => b.to < scanFrom);

  const shift = changes.newLength - changes.length;
  const oldTop = prev.tree.topNode;
  const synced = scan(start, state, blocks, (node) => {
    if (node.from < lastChangeEnd) return false;
    const oldFrom = node.from - shift;
    return oldTop.childAfter(oldFrom)?.from === oldFrom;
  });
  if (synced) {
    const oldFrom = synced.from - shift;
    for (const b of prev.blocks)
      if (b.from >= oldFrom && b.from < oldTail)
        blocks.push({ ...b, from: b.from + shift, to: b.to + shift });
    scan(childFrom(tree, oldTail + shift), state, blocks);
  }
  return { tree, doc: state.doc, blocks };
}

/** The top-level blocks of the state's current tree, kept up as it changes. */
export const blockListField = StateField.define<BlockList>({
  create: findBlocks,
  update(list, tr) {
    if (!tr.docChanged && syntaxTree(tr.state) === list.tree) return list;
    return updateBlocks(list, tr.state, tr.changes);
  },
});

/**
 * The block decorations of a state: each table and diagram the selection
 * touches shows its source lines; every other one is replaced by its widget.
 */
export function buildBlockWidgets(state: EditorState): DecorationSet {
  const dark = state.field(darkModeField, false) ?? false;
  const list = state.field(blockListField, false) ?? findBlocks(state);
  const ranges = [];
  for (const block of list.blocks) {
    if (selectionTouches(state, block.from, block.to)) {
      for (let pos = block.from; pos <= block.to;) {
        const line = state.doc.lineAt(pos);
        ranges.push(sourceLineDecoration.range(line.from));
        pos = line.to + 1;
      }
    } else {
      const widget =
        block.kind === "table"
          ? new TableWidget(block.source)
          : new MermaidWidget(block.source, dark);
      ranges.push(Decoration.replace({ widget, block: true }).range(block.from, block.to));
    }
  }
  return Decoration.set(ranges, true);
}

/**
 * The tables and diagrams of the rendered mode. Rebuilt when the text or the
 * selection changed, the dark flag was set, or the parser got further (the
 * list of blocks behind it follows the tree).
 */
export const blockWidgetsField = StateField.define<DecorationSet>({
  create: buildBlockWidgets,
  update(set, tr) {
    if (
      tr.docChanged ||
      tr.selection ||
      tr.effects.some((e) => e.is(darkModeEffect)) ||
      tr.state.field(blockListField, false) !== tr.startState.field(blockListField, false)
    )
      return buildBlockWidgets(tr.state);
    return set;
  },
  provide: (field) => EditorView.decorations.from(field),
});
