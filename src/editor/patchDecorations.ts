import type { ChangeSet, Range, Text } from "@codemirror/state";
import type { Decoration, DecorationSet } from "@codemirror/view";
import type { Tree } from "@lezer/common";

/** A span of the document, both ends included. */
export type Span = readonly [number, number];

// The extent of the document's direct children that meet [from, to], ends
// included; null when none does.
function topLevelExtent(tree: Tree, from: number, to: number): [number, number] | null {
  let node = tree.topNode.childAfter(from - 1);
  if (!node || node.from > to) return null;
  const lo = node.from;
  let hi = node.to;
  for (; node && node.from <= to; node = node.nextSibling) hi = node.to;
  return [lo, hi];
}

/**
 * Where the decorations drawn from a Markdown syntax tree may differ after
 * `changes`, as spans of the new text. For each change: its own text, every
 * direct child of the document it meets in the tree before (moved through
 * the changes) and in the tree after, and the children after those up to the
 * first one that starts, in the new tree, where one started in the old one.
 * From there on the text is the old text moved and the parser reads it from
 * the top level as before, so the trees agree; up to there a change may have
 * made any block read otherwise (a fence opened runs on; the closing fence of
 * one whose opening was deleted opens another). Null when a change reaches
 * past the end of either tree (not parsed that far), where nothing can be said.
 */
export function reparsedSpans(changes: ChangeSet, before: Tree, after: Tree): Span[] | null {
  const spans: Span[] = [];
  const back = changes.invertedDesc;
  let known = true;
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    if (toA > before.length || toB > after.length) known = false;
    if (!known) return;
    let lo = fromB;
    let hi = toB;
    const now = topLevelExtent(after, fromB, toB);
    if (now) [lo, hi] = [Math.min(lo, now[0]), Math.max(hi, now[1])];
    const then = topLevelExtent(before, fromA, toA);
    if (then) {
      lo = Math.min(lo, changes.mapPos(then[0], -1));
      hi = Math.max(hi, changes.mapPos(then[1], 1));
    }
    // On to the first child that starts where an old one did.
    for (let node = after.topNode.childAfter(hi); node; node = node.nextSibling) {
      if (node.from > hi) {
        const old = back.mapPos(node.from, 1);
        if (before.topNode.childAfter(old - 1)?.from === old) break;
      }
      hi = Math.max(hi, node.to);
    }
    // Without such a child, the rest of the text may read otherwise.
    if (!after.topNode.childAfter(hi)) hi = Math.max(hi, after.length);
    spans.push([lo, hi]);
  });
  return known ? spans : null;
}

/** The spans widened to whole lines, sorted, with those that meet or touch joined. */
export function lineSpans(doc: Text, spans: readonly Span[]): Span[] {
  const lines = spans
    .map(([from, to]): [number, number] => [
      doc.lineAt(Math.max(0, Math.min(from, doc.length))).from,
      doc.lineAt(Math.max(0, Math.min(to, doc.length))).to,
    ])
    .sort((a, b) => a[0] - b[0]);
  const out: [number, number][] = [];
  for (const span of lines) {
    const last = out[out.length - 1];
    if (last && span[0] <= last[1] + 1) last[1] = Math.max(last[1], span[1]);
    else out.push(span);
  }
  return out;
}

/** Whether `now` are the ranges `then` moved through `changes`, one for one. */
export function sameRangesMoved(
  then: readonly { from: number; to: number }[],
  changes: ChangeSet,
  now: readonly { from: number; to: number }[],
): boolean {
  return (
    then.length === now.length &&
    then.every(
      (r, i) =>
        changes.mapPos(r.from, -1) === now[i]!.from && changes.mapPos(r.to, 1) === now[i]!.to,
    )
  );
}

/**
 * `set` moved through `changes`, with the decorations meeting `spans`
 * (sorted, in the new text) dropped and those `build` gives for each span's
 * part in `visible` added. The rest of the set is shared with the old one,
 * so the editor compares and redraws only the spans.
 */
export function patchDecorations(
  set: DecorationSet,
  changes: ChangeSet,
  spans: readonly Span[],
  visible: readonly { from: number; to: number }[],
  build: (from: number, to: number) => Range<Decoration>[],
): DecorationSet {
  const mapped = set.map(changes);
  if (!spans.length) return mapped;
  const add: Range<Decoration>[] = [];
  for (const [from, to] of spans)
    for (const range of visible) {
      const a = Math.max(from, range.from);
      const b = Math.min(to, range.to);
      if (a <= b) add.push(...build(a, b));
    }
  return mapped.update({
    filterFrom: spans[0]![0],
    filterTo: spans[spans.length - 1]![1],
    filter: (from, to) => !spans.some(([a, b]) => from <= b && to >= a),
    add,
    sort: true,
  });
}
