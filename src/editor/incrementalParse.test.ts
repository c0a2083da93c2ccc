// The Markdown parser after an edit: it must give the tree a fresh parse
// gives, and build anew only the part near the edit. The second holds the
// change applied to the parser's reuse of earlier blocks (patches/): without
// it, every block before an edit was taken one by one and the tree above them
// rebuilt, so each key press cost in proportion to the note's length.
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { Tree } from "@lezer/common";
import { describe, expect, test, vi } from "vitest";
import { markdownDocument } from "../test/fixtures/markdownDocument";
import { markedUpNote } from "../test/fixtures/markedUpNote";
import { seededRandom } from "../test/random";
import { markdownExtension } from "./extensions";

function treeOf(state: EditorState): Tree {
  // No time limit: a loaded machine only makes the parse take longer.
  const tree = ensureSyntaxTree(state, state.doc.length, Infinity);
  if (!tree) throw new Error("the note was not parsed");
  return tree;
}

/** Every named node with its place, mounted trees (inline HTML) included. */
function shape(tree: Tree): string {
  const out: string[] = [];
  tree.iterate({ enter: (n) => void out.push(`${n.name}@${n.from}-${n.to}`) });
  return out.join(" ");
}

/** The tree objects (not buffers) a tree is made of. */
function subtrees(tree: Tree, into = new Set<Tree>()): Set<Tree> {
  into.add(tree);
  for (const child of tree.children) if (child instanceof Tree) subtrees(child, into);
  return into;
}

// These tests wait for nothing and count what they hold; their time is a
// fixed amount of work, which a loaded machine spreads over any number of
// seconds. So they have no time limit.
describe("parsing after an edit", { timeout: 0 }, () => {
  test("gives the tree a fresh parse gives, over a random walk of edits", () => {
    const random = seededRandom(11);
    const inserts = [
      "x",
      " ",
      "\n",
      "\n\n",
      "# ",
      "- [ ] ",
      "> ",
      "**",
      "`",
      "|",
      "```\n",
      "<div>\n",
      "| a | b |\n|---|---|\n| 1 | 2 |\n",
      "\n```mermaid\nflowchart LR\n  a --> b\n```\n",
      "===\n",
    ];
    let state = EditorState.create({ doc: markedUpNote(30_000, 3), extensions: markdownExtension });
    treeOf(state);
    let typingAt = state.doc.length >> 1;
    for (let step = 0; step < 300; step++) {
      const length = state.doc.length;
      let from: number, to: number, insert: string;
      if (random() < 0.5) {
        // Typing at one place, as most edits are.
        from = to = Math.min(typingAt, length);
        insert = "a";
      } else {
        from = Math.floor(random() * length);
        to = Math.min(length, from + (random() < 0.5 ? 0 : Math.floor(random() * 80)));
        insert = random() < 0.3 ? "" : inserts[Math.floor(random() * inserts.length)]!;
      }
      typingAt = from + insert.length;
      state = state.update({ changes: { from, to, insert } }).state;
      const fresh = EditorState.create({ doc: state.doc, extensions: markdownExtension });
      expect(shape(treeOf(state)), `step ${step}`).toBe(shape(treeOf(fresh)));
    }
  });

  // The parser works to a time limit at each change and finishes later. On
  // a loaded machine it stops early, and the rest of the tree is then built
  // by a later pass that cannot reuse what the edit left: hundreds of nodes,
  // for a reason that is not the key press. With the clock held still during
  // a change, the parse finishes as it does on an idle machine, at any load.
  function typed(state: EditorState, at: number): EditorState {
    const clock = vi.spyOn(Date, "now").mockReturnValue(Date.now());
    try {
      return state.update({ changes: { from: at, insert: "a" } }).state;
    } finally {
      clock.mockRestore();
    }
  }

  test("builds anew only the part near a key press in a 20,000-line note", () => {
    const text = markdownDocument(1 << 20, 20_000).text;
    let state = EditorState.create({ doc: text, extensions: markdownExtension });
    const at = text.indexOf("\nthe ", text.length >> 1) + 3;
    for (let key = 0; key < 6; key++) {
      const before = subtrees(treeOf(state));
      state = typed(state, at + key);
      const rebuilt = [...subtrees(treeOf(state))].filter((t) => !before.has(t));
      // Once the tree has been through a few edits, a key press rebuilds a
      // few nodes per level near it (about 25 here); taking every block
      // before it one by one rebuilt about 900 of the tree's 13,500.
      if (key >= 2) expect(rebuilt.length).toBeLessThan(60);
    }
  });
});
