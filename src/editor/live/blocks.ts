import { syntaxTree } from "@codemirror/language";
import {
  RangeSet,
  RangeValue,
  type Range,
  StateField,
  type ChangeSet,
  type EditorState,
  type Text,
} from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet, type WidgetType } from "@codemirror/view";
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

/** A block's kind and source, kept in a range set that spans its lines. */
export class BlockValue extends RangeValue {
  // A block whose text is deleted whole collapses to nothing and is dropped.
  override startSide = 1;
  override endSide = 0;
  constructor(
    readonly kind: Block["kind"],
    readonly source: string,
  ) {
    super();
  }
  eq(other: RangeValue): boolean {
    return other instanceof BlockValue && other.kind === this.kind && other.source === this.source;
  }
}

/** The blocks found in one syntax tree of one text. */
export interface BlockList {
  tree: Tree;
  doc: Text;
  /**
   * The blocks, as ranges over their lines. A range set, so that the blocks
   * after a change move with it at a cost that does not grow with their number.
   */
  set: RangeSet<BlockValue>;
  /**
   * Where this list may differ from the previous one moved through the
   * changes, as spans of the new text (a block is in a span when it starts in
   * it); null when the list was made afresh.
   */
  changed: readonly (readonly [number, number])[] | null;
}

const rangeOf = (b: Block) => new BlockValue(b.kind, b.source).range(b.from, b.to);

/** The blocks of a list, in document order. */
export function blocksOf(list: BlockList, from = 0, to = list.doc.length): Block[] {
  const out: Block[] = [];
  list.set.between(from, to, (bFrom, bTo, v) => {
    if (bFrom >= from) out.push({ kind: v.kind, from: bFrom, to: bTo, source: v.source });
  });
  return out;
}

/**
 * The tables and diagrams among the document's direct children, as far as
 * the tree is parsed. Nothing inside a list item or a quote counts.
 */
export function findBlocks(state: EditorState): BlockList {
  const tree = syntaxTree(state);
  const blocks: Block[] = [];
  scan(tree.topNode.firstChild, state, blocks);
  return { tree, doc: state.doc, set: RangeSet.of(blocks.map(rangeOf)), changed: null };
}

// Whether the ranges of `set` starting in [from, to] are, one for one and in
// order, `items` (sorted): the same places, and values `same` holds alike.
function rangesAre<V extends RangeValue, T extends { from: number; to: number }>(
  set: RangeSet<V>,
  from: number,
  to: number,
  items: readonly T[],
  same: (value: V, item: T) => boolean,
): boolean {
  let i = 0;
  let alike = true;
  set.between(from, to, (rFrom, rTo, value) => {
    if (rFrom < from) return;
    const item = items[i++];
    if (!item || item.from !== rFrom || item.to !== rTo || !same(value, item))
      return (alike = false);
  });
  return alike && i === items.length;
}

// Whether the blocks of `set` starting in [from, to] are `blocks`.
const holds = (set: RangeSet<BlockValue>, from: number, to: number, blocks: readonly Block[]) =>
  rangesAre(set, from, to, blocks, (v, b) => b.kind === v.kind && b.source === v.source);

// The list with the blocks starting in [from, to] replaced by `blocks`; the
// same set when they are already those (a key press in a line of prose), so
// that nothing is rebuilt.
function replaceSpan(
  set: RangeSet<BlockValue>,
  from: number,
  to: number,
  blocks: readonly Block[],
): RangeSet<BlockValue> {
  if (holds(set, from, to, blocks)) return set;
  return set.update({
    filter: (bFrom) => bFrom < from || bFrom > to,
    filterFrom: from,
    filterTo: to,
    add: blocks.map(rangeOf),
  });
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
 * row, a heading's underline, a lazy continuation), or from the document's
 * start when none does, the new tree is read until, from the end of the
 * last change on, a child starts exactly where one of the old tree did: from
 * there the text is the same and the parse starts afresh at the top level,
 * so the old blocks hold again, moved by the changes, up to the last child
 * of either tree (the parser works to a time limit, so the new tree may end
 * before the old one). That child and whatever follows it in the new tree
 * are read from the new tree.
 */
export function updateBlocks(prev: BlockList, state: EditorState, changes: ChangeSet): BlockList {
  const tree = syntaxTree(state);
  const end = state.doc.length;
  const oldLast = prev.tree.topNode.lastChild;
  const oldTail = oldLast ? oldLast.from : 0;
  let firstChange = Infinity;
  let lastChangeEnd = -1;
  changes.iterChangedRanges((fromA, _toA, _fromB, toB) => {
    firstChange = Math.min(firstChange, fromA);
    lastChangeEnd = Math.max(lastChangeEnd, toB);
  });
  // The first child to read again: the one before the change in the new
  // tree, or the one the change fell in in the old tree, whichever starts
  // first (an edit at the end of a block can split it, and the part before
  // the edit is a block of its own now).
  const oldTop = prev.tree.topNode;
  const at = Math.min(firstChange, oldTail);
  let start = tree.topNode.childBefore(at);
  const oldStart = oldTop.childBefore(at);
  if (oldStart && (!start || oldStart.from < start.from))
    start = tree.topNode.childBefore(oldStart.from + 1) ?? start;
  // Blocks run from the start of their first line, which may hold a
  // node's indentation. With no child before the change, everything from
  // the document's start is read again: an old block there, moved by a
  // change that started at or before it, may now start anywhere up to the
  // end of the inserted text, or have kept to the start of a deletion.
  const lineOf = (pos: number) => state.doc.lineAt(pos).from;
  const scanFrom = start ? lineOf(start.from) : 0;
  start ??= tree.topNode.firstChild;

  const shift = changes.newLength - changes.length;
  const read: Block[] = [];
  const synced = scan(start, state, read, (node) => {
    if (node.from < lastChangeEnd) return false;
    const oldFrom = node.from - shift;
    return oldTop.childAfter(oldFrom)?.from === oldFrom;
  });
  // Before `scanFrom` nothing changed; between the sync point and the old
  // last child the old blocks hold, moved by the changes. Blocks the changes
  // deleted whole collapse and are dropped by the move.
  let set = prev.set.map(changes);
  const changed: [number, number][] = [];
  if (synced) {
    set = replaceSpan(set, scanFrom, lineOf(synced.from) - 1, read);
    // Up to the synced node itself: an old widget there may have kept to
    // the text before an insertion at its start.
    changed.push([scanFrom, synced.from]);
    // The new tree may end before the old one did: the parser works to a
    // time limit at each change, so it can stop short of where it got
    // before. The old blocks hold only up to the last child of both trees.
    const newTail = tree.topNode.lastChild!.from;
    const tailAt = Math.min(oldTail + shift, newTail);
    const tailFrom = lineOf(tailAt);
    const tail: Block[] = [];
    scan(childFrom(tree, tailAt), state, tail);
    set = replaceSpan(set, tailFrom, end, tail);
    changed.push([tailFrom, end]);
  } else {
    set = replaceSpan(set, scanFrom, end, read);
    changed.push([scanFrom, end]);
  }
  return { tree, doc: state.doc, set, changed };
}

/** The top-level blocks of the state's current tree, kept up as it changes. */
export const blockListField = StateField.define<BlockList>({
  create: findBlocks,
  update(list, tr) {
    if (!tr.docChanged && syntaxTree(tr.state) === list.tree) return list;
    return updateBlocks(list, tr.state, tr.changes);
  },
});

// The decorations of some blocks: each one the selection touches shows its
// source lines; every other one is replaced by its widget.
function widgetRanges(state: EditorState, blocks: readonly Block[], dark: boolean) {
  const ranges = [];
  for (const block of blocks) {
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
  return ranges;
}

const listOf = (state: EditorState) => state.field(blockListField, false) ?? findBlocks(state);
const darkOf = (state: EditorState) => state.field(darkModeField, false) ?? false;

/** The block decorations of a state, built afresh. */
export function buildBlockWidgets(state: EditorState): DecorationSet {
  return Decoration.set(widgetRanges(state, blocksOf(listOf(state)), darkOf(state)), true);
}

// Whether the decorations of `set` starting in [from, to] are already those
// of `ranges` (sorted), equal widgets counting as the same: a key press beside
// a block reads it again, and keeping its decoration spares rebuilding the set.
const shows = (
  set: DecorationSet,
  from: number,
  to: number,
  ranges: readonly Range<Decoration>[],
): boolean => rangesAre(set, from, to, ranges, (deco, r) => sameDecoration(deco, r.value));

function sameDecoration(a: Decoration, b: Decoration): boolean {
  if (a === b) return true;
  const wa = a.spec.widget as WidgetType | undefined;
  const wb = b.spec.widget as WidgetType | undefined;
  return (
    !!wa &&
    !!wb &&
    wa.constructor === wb.constructor &&
    wa.eq(wb) &&
    a.spec.block === b.spec.block &&
    a.point === b.point
  );
}

/**
 * The tables and diagrams of the rendered mode. Built afresh when the list
 * is new or the dark flag was set; otherwise the decorations move with the
 * changes and only those of the blocks the list read again, and of the
 * blocks the old or the new selection touches, are made again.
 */
export const blockWidgetsField = StateField.define<DecorationSet>({
  create: buildBlockWidgets,
  update(set, tr) {
    const list = listOf(tr.state);
    const listChanged = list !== listOf(tr.startState);
    if (tr.effects.some((e) => e.is(darkModeEffect)) || (listChanged && !list.changed))
      return buildBlockWidgets(tr.state);
    if (!tr.docChanged && !tr.selection && !listChanged) return set;
    const spans: (readonly [number, number])[] = listChanged ? [...list.changed!] : [];
    // A block touched by a selection range meets it, ends included.
    for (const range of tr.startState.selection.ranges)
      spans.push([tr.changes.mapPos(range.from, -1), tr.changes.mapPos(range.to, 1)]);
    for (const range of tr.state.selection.ranges) spans.push([range.from, range.to]);
    let out = set.map(tr.changes);
    const dark = darkOf(tr.state);
    for (const [from, to] of spans) {
      if (from > to) continue;
      // The blocks that start in the span or run across it.
      let first = from;
      let last = to;
      list.set.between(from, to, (bFrom, bTo) => {
        first = Math.min(first, bFrom);
        last = Math.max(last, bTo);
      });
      const add = widgetRanges(tr.state, blocksOf(list, first, last), dark);
      if (shows(out, first, last, add)) continue;
      out = out.update({
        filter: (dFrom) => dFrom < first || dFrom > last,
        filterFrom: first,
        filterTo: last,
        add,
        sort: true,
      });
    }
    return out;
  },
  provide: (field) => EditorView.decorations.from(field),
});
