import { ensureSyntaxTree } from "@codemirror/language";
import { EditorSelection, type EditorState, type Extension } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import type { DecorationSet } from "@codemirror/view";
import {
  blockListField,
  blockWidgetsField,
  blocksOf,
  buildBlockWidgets,
  findBlocks,
  sourceLineDecoration,
  type Block,
} from "./blocks";
import { darkModeField } from "./darkMode";
import { MermaidWidget } from "./diagram";
import { TableWidget } from "./table";
import { fullyParsed, stateOf } from "../../test/liveEditor";

// The block decorations of a state, one entry each: "table 4-30", "diagram
// 0-20 dark", or "src 4" for a line shown as source.
function blocks(marked: string, extensions: Extension = []): string[] {
  return pictured(stateOf(marked, extensions), buildBlockWidgets);
}

function pictured(state: EditorState, decorations: (state: EditorState) => DecorationSet) {
  const out: string[] = [];
  decorations(state).between(0, state.doc.length, (from, to, d) => {
    const widget = d.spec.widget;
    if (d === sourceLineDecoration) out.push(`src ${from}`);
    else if (widget instanceof TableWidget) {
      expect(widget.source).toBe(state.sliceDoc(from, to));
      out.push(`table ${from}-${to}`);
    } else if (widget instanceof MermaidWidget)
      out.push(
        `diagram ${from}-${to} ${JSON.stringify(widget.source)}${widget.dark ? " dark" : ""}`,
      );
    else throw new Error("unknown decoration");
  });
  return out;
}

const table = "| a | b |\n|---|---|\n| 1 | 2 |";

describe("block widgets", () => {
  test.each([
    // A table away from the selection is a widget; touched, it is source.
    [`‸x\n\n${table}\n`, ["table 3-32"]],
    [`x‸\n${table}\n`, ["table 2-31"]],
    [`x\n‸${table}\n`, ["src 2", "src 12", "src 22"]],
    [`x\n${table}‸\n\ny`, ["src 2", "src 12", "src 22"]],
    [`x\n${table}\n\n‸y`, ["table 2-31"]],
    [`«x\n| a»`.replace("| a»", "»" + table), ["src 2", "src 12", "src 22"]],
    // A table without body rows.
    ["| a |\n|---|\n\n‸", ["table 0-11"]],
    // Only direct children of the document count.
    [`> ${table.replace(/\n/g, "\n> ")}\n\n- ${table.replace(/\n/g, "\n  ")}\n‸`, []],
    ["- a\n\n  ```mermaid\n  x\n  ```\n‸", []],
    // Diagram blocks: the info string is "mermaid" in any case, with code.
    ["‸\n```Mermaid\ngraph TD\nA-->B\n```\n", ['diagram 1-30 "graph TD\\nA-->B"']],
    ["‸\n~~~mermaid\nx\n~~~\n", ['diagram 1-17 "x"']],
    ["‸\n```mermaid extra\nx\n```\n", []],
    ["‸\n```mermaid\n```\n", []],
    ["‸\n```js\nx\n```\n", []],
    ["```mermaid\nx‸\n```\n", ["src 0", "src 11", "src 13"]],
    // A fence never closed runs to the end of the document.
    ["‸\n```mermaid\na\nb\n", ['diagram 1-15 "a\\nb\\n"']],
    ["\n```mermaid\na‸\nb\n", ["src 1", "src 12", "src 14"]],
  ])("%j", (marked, expected) => {
    expect(blocks(marked)).toEqual(expected);
  });

  test("a diagram follows the dark flag", () => {
    const dark = darkModeField.init(() => true);
    expect(blocks("‸\n```mermaid\nx\n```", [dark])).toEqual(['diagram 1-17 "x" dark']);
  });
});

// Edits that change a note's blocks in every way they can: tables made and
// unmade, fences opened and closed, blocks pulled into lists and quotes.
const NOTE = [
  "# Notes",
  "",
  "Header | two",
  "",
  table,
  "",
  "```mermaid",
  "graph TD",
  "```",
  "",
  "- item",
  "",
  "> quote",
  "",
  table,
  "",
  "text",
  "",
  "```mermaid",
  "A-->B",
  "```",
  "",
].join("\n");

const EDITS = ["|---|---|\n", "```mermaid\n", "```\n", "\n", "- ", "> ", "x", "| c |\n"];

// A small seeded generator (mulberry32), so that a failure repeats.
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe("the list of blocks and their widgets", { timeout: 60000 }, () => {
  const plain = (list: readonly Block[]) => list.map((b) => `${b.kind} ${b.from}-${b.to}`);
  const widgets = (state: EditorState) => pictured(state, (s) => s.field(blockWidgetsField));

  // After every step, the list kept up is what a fresh look at the tree
  // finds, and the widgets kept up are those built afresh from it.
  function expectKeptUp(state: EditorState, where: string) {
    expect(plain(blocksOf(state.field(blockListField))), where).toEqual(
      plain(blocksOf(findBlocks(state))),
    );
    expect(widgets(state), where).toEqual(pictured(state, buildBlockWidgets));
  }

  // Edits found by the random walk below, where keeping up went wrong once.
  test.each([
    // Typing a new line at a table's start moves the table, not its widget.
    ["x\n\n‸| a | b |\n|---|---|\n\ny", "\n"],
    // Removing the paragraph before an indented table: the table's lines
    // start before its node.
    ["x\n\n‸remove me\n\n | a | b |\n |---|---|\n\ny", "", "remove me\n\n".length],
    // A paragraph that a setext underline closed splits into a table and a
    // list when the underline gets more text: the table before the edit is new.
    ["x\n\n| a | b |\n|---|---|\n- ‸\n\ny", "|---|---|\n"],
  ])("%j, typing %j", (marked, insert, remove = 0) => {
    let state = stateOf(marked, [blockListField, blockWidgetsField]);
    const at = state.selection.main.head;
    state = state.update({
      changes: { from: at, to: at + remove, insert },
      selection: EditorSelection.cursor(state.doc.length + insert.length - remove),
    }).state;
    expectKeptUp(state, "after the edit");
  });

  test.each([7, 11, 13])("kept up through edits, moves and parser progress (seed %i)", (seed) => {
    const next = random(seed);
    const pick = (n: number) => Math.floor(next() * n);
    let text = NOTE.repeat(40);
    for (let round = 0; round < 40; round++) {
      // A state is parsed only near its start at first, and edits keep
      // the parse short until the parser is given more time.
      let state = stateOf(text, [blockListField, blockWidgetsField], { parsed: false });
      for (let step = 0; step < 8; step++) {
        const where = `round ${round}, step ${step}`;
        const doc = state.doc;
        const line = doc.line(1 + pick(doc.lines));
        const at = next() < 0.7 ? line.from : line.to;
        const remove = next() < 0.3 ? Math.min(doc.length - at, pick(60)) : 0;
        const insert = next() < 0.8 ? EDITS[pick(EDITS.length)]! : "";
        // Typing leaves the cursor after the text; a move puts it anywhere.
        const length = doc.length + insert.length - remove;
        const cursor = next() < 0.3 ? pick(length) : at + insert.length;
        state = state.update({
          changes: { from: at, to: at + remove, insert },
          selection: EditorSelection.cursor(cursor),
        }).state;
        expectKeptUp(state, where);
        if (next() < 0.3) {
          const range = EditorSelection.range(pick(state.doc.length), pick(state.doc.length));
          state = state.update({ selection: range }).state;
          expectKeptUp(state, where + ", selection");
        }
        if (next() < 0.5) {
          ensureSyntaxTree(state, pick(state.doc.length), 5000);
          state = state.update({}).state;
          expectKeptUp(state, where + ", parsed further");
        }
      }
      state = fullyParsed(state);
      expectKeptUp(state, `round ${round}, parsed`);
      text = state.doc.toString();
    }
  });
});
