// The editor's map of line and widget heights in a long note full of tables
// and diagrams: after edits every node of it must have its height, and a key
// press must update it at a cost that does not grow with the note. The
// second holds the change applied to the height map's update (patches/):
// without it, every update walked the whole map, thousands of nodes in a
// long note with widgets, at every key press and every measure.
import { EditorView } from "@codemirror/view";
import type { EditorState, TransactionSpec } from "@codemirror/state";
import { describe, expect, test, vi } from "vitest";
import { markedUpNote } from "../test/fixtures/markedUpNote";
import { livePreview } from "./live";
import { stateOf, viewOf } from "../test/liveEditor";

const extensions = [livePreview, EditorView.lineWrapping];

// The parser works to a time limit at each change and leaves the rest to
// later. On a loaded machine it stops early, and every widget past where it
// stopped goes until it gets there: the map then updates the lines of each,
// hundreds of nodes, for a reason that is not the key press. With the clock
// held still during a change, the parse finishes as it does on an idle
// machine, at any load.
function dispatchParsed(view: EditorView, spec: TransactionSpec) {
  const clock = vi.spyOn(Date, "now").mockReturnValue(Date.now());
  try {
    view.dispatch(spec);
  } finally {
    clock.mockRestore();
  }
}

// The branch nodes' update, counted while `run` runs.
function countUpdates(view: EditorView, run: () => void): number {
  let proto = (view as unknown as { viewState: { heightMap: object } }).viewState.heightMap;
  while (!Object.prototype.hasOwnProperty.call(proto, "updateHeight"))
    proto = Object.getPrototypeOf(proto) as object;
  const target = proto as { updateHeight: (...args: unknown[]) => unknown };
  const original = target.updateHeight;
  let calls = 0;
  target.updateHeight = function (this: unknown, ...args: unknown[]) {
    calls++;
    return original.apply(this, args);
  };
  try {
    run();
  } finally {
    target.updateHeight = original;
  }
  return calls;
}

interface HeightNode {
  height: number;
  outdated: boolean;
  left?: HeightNode;
  right?: HeightNode;
}

// Every node of the map: none left outdated, none without a height, and each
// branch as high as its two sides together.
function faults(node: HeightNode, path = "map"): string[] {
  const out: string[] = [];
  if (node.outdated) out.push(`${path} outdated`);
  if (!(node.height >= 0)) out.push(`${path} height ${node.height}`);
  if (node.left && node.right) {
    if (Math.abs(node.height - node.left.height - node.right.height) > 1e-6)
      out.push(`${path} ${node.height} != ${node.left.height} + ${node.right.height}`);
    out.push(...faults(node.left, `${path}.left`), ...faults(node.right, `${path}.right`));
  }
  return out;
}

const mapOf = (view: EditorView) =>
  (view as unknown as { viewState: { heightMap: HeightNode } }).viewState.heightMap;

// These tests wait for nothing and count what they hold; their time is a
// fixed amount of work (about a second of processor time, most of it the
// parse), which a loaded machine spreads over any number of seconds. So
// they have no time limit.
describe("the height map of a long note with tables and diagrams", { timeout: 0 }, () => {
  const note = markedUpNote(400_000);
  const at = note.indexOf("\nthe ", note.length >> 1) + 3;
  // Parsed once, for both tests: a state does not change.
  let parsed: EditorState | undefined;
  const viewOfNote = () => viewOf((parsed ??= stateOf(note, extensions)));

  test("after typing and structural edits, every node has its height", () => {
    const view = viewOfNote();
    const edit = (changes: { from: number; to?: number; insert?: string }) => {
      dispatchParsed(view, { changes });
      expect(faults(mapOf(view))).toEqual([]);
    };
    for (let key = 0; key < 10; key++) edit({ from: at + key, insert: "a" });
    const table = "\n| a | b |\n|---|---|\n| 1 | 2 |\n\n";
    const diagram = note.indexOf("```mermaid", at);
    edit({ from: at - 3, insert: table });
    edit({ from: diagram + table.length, to: diagram + table.length + 10 });
    edit({ from: 100, insert: "\n\n# heading\n\n" });
    edit({ from: 0, to: view.state.doc.length >> 1 });
  });

  test("a key press updates only the nodes on its path", () => {
    const view = viewOfNote();
    const calls = [0, 1, 2, 3].map((key) =>
      countUpdates(view, () => dispatchParsed(view, { changes: { from: at + key, insert: "a" } })),
    );
    // About the depth of the map twice over (under 100); walking the whole
    // map visited each of its thousands of branch nodes.
    for (const count of calls) expect(count).toBeLessThan(200);
  });
});
