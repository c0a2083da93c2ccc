import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { highlightTree } from "@lezer/highlight";
import { describe, expect, test } from "vitest";
import { markdownDocument } from "../test/fixtures/markdownDocument";
import { seededRandom } from "../test/random";
import { markdownExtension } from "./extensions";
import { codeHighlightStyle, renderedHighlightStyle } from "./highlight";
import { treeSliceFor } from "./viewHighlighting";

type Span = [number, number, string];

function spans(tree: Parameters<typeof highlightTree>[0], from: number, to: number): Span[] {
  const out: Span[] = [];
  for (const style of [codeHighlightStyle, renderedHighlightStyle])
    highlightTree(tree, style, (a, b, cls) => out.push([a, b, cls]), from, to);
  return out;
}

function parsed(text: string) {
  const state = EditorState.create({ doc: text, extensions: markdownExtension });
  const tree = ensureSyntaxTree(state, state.doc.length, 60_000);
  if (!tree) throw new Error("the note was not parsed");
  return tree;
}

describe("a slice of the tree highlights a range as the whole tree does", () => {
  // Thousands of blocks, so that the top node's children are balanced under
  // anonymous nodes; inline HTML mounts an inner tree.
  const text =
    markdownDocument(200_000, 4_000).text +
    "\n\nSome <b>inline</b> html and `code`, **strong** and [a link](https://a.org).\n\n<div>\nblock html\n</div>\n";
  const tree = parsed(text);

  test("the top node is balanced in this fixture", () => {
    expect(tree.children.length).toBeLessThan(50);
  });

  test.each([
    ["the start", 0, 2_000],
    ["the middle", 100_000, 103_000],
    ["the end, with HTML", text.length - 300, text.length],
    ["one position", 50_000, 50_000],
    ["everything", 0, text.length],
  ])("%s", (_, from, to) => {
    const slice = treeSliceFor(tree, from, to);
    expect(spans(slice, from, to)).toEqual(spans(tree, from, to));
  });

  test("random ranges", () => {
    const random = seededRandom(7);
    for (let i = 0; i < 200; i++) {
      const from = Math.floor(random() * text.length);
      const to = Math.min(text.length, from + Math.floor(random() * 5_000));
      const slice = treeSliceFor(tree, from, to);
      expect(spans(slice, from, to)).toEqual(spans(tree, from, to));
    }
  });

  test("holds only the blocks near the range", () => {
    const slice = treeSliceFor(tree, 100_000, 101_000);
    expect(slice.length).toBe(tree.length);
    expect(slice.children.length).toBeGreaterThan(0);
    expect(slice.children.length).toBeLessThan(100);
  });
});
