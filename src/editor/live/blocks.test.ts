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
import { fullyParsed, parserClock, stateOf } from "../../test/liveEditor";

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

// The walks below wait for nothing, and their parser's clock is their own:
// their time is a fixed amount of work, which a loaded machine spreads over
// any number of seconds. So they have no time limit.
describe("the list of blocks and their widgets", { timeout: 0 }, () => {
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

  // Changes that start at or before the first block and run into it, with
  // the selection left where it was, as Replace All leaves it: the widget
  // drawn is the one of the new text, never the old one beside it.
  const person = "| Name | Age |\n|---|---|\n| Ann | 3 |\n\ntext‸";
  const diagram = "```mermaid\ngraph TD\nA-->B\n```\n\ntext‸";
  test.each([
    [person, 0, 6, "\n| Person"],
    [person, 0, 0, "\n"],
    [person, 0, 2, "\n\n| "],
    [diagram, 0, "```mermaid\ngraph TD".length, "```mermaid\ngraph LR"],
    ["\n" + diagram, 0, 20, "\n```mermaid\ngraph LR"],
    // The whole text set anew.
    [diagram, 0, -1, "```mermaid\ngraph LR\nA-->B\n```\n\ntext"],
    [person, 0, -1, "\n| Person | Age |\n|---|---|\n| Ann | 3 |\n\ntext"],
    [diagram, 0, 0, "\n"],
    [diagram, 0, 3, "\n```"],
    ["# T\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\ntext‸", 0, 12, "\n"],
    ["# T\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\ntext‸", 0, 5, "\n"],
  ])("%j, [%i, %i) replaced by %j", (marked, from, to, insert) => {
    let state = stateOf(marked, [blockListField, blockWidgetsField]);
    if (to < 0) to = state.doc.length;
    state = state.update({ changes: { from, to, insert } }).state;
    expectKeptUp(state, "after the change");
  });

  test.each([7, 11, 13])("kept up through edits, moves and parser progress (seed %i)", (seed) => {
    const next = random(seed);
    const pick = (n: number) => Math.floor(next() * n);
    const setPace = parserClock();
    // Half the time the parser keeps up; else it stops early, or very early.
    const pace = () => setPace(next() < 0.5 ? 0 : [1, 2, 10][pick(3)]!);
    let text = NOTE.repeat(40);
    for (let round = 0; round < 40; round++) {
      // A state is parsed only near its start at first, and edits keep
      // the parse short until the parser is given more time.
      pace();
      let state = stateOf(text, [blockListField, blockWidgetsField], { parsed: false });
      for (let step = 0; step < 8; step++) {
        const where = `round ${round}, step ${step}`;
        const doc = state.doc;
        pace();
        if (next() < 0.2) {
          // A change from at or before the first block into it, putting a
          // line break before it, with the selection kept where it was, as
          // Replace All leaves it.
          const first = blocksOf(state.field(blockListField))[0]?.from ?? 0;
          const at = pick(first + 1);
          const remove = Math.min(doc.length - at, first - at + pick(20));
          const insert = "\n" + (next() < 0.5 ? EDITS[pick(EDITS.length)]! : "");
          state = state.update({ changes: { from: at, to: at + remove, insert } }).state;
          expectKeptUp(state, where + ", from the first block");
          continue;
        }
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
          pace();
          ensureSyntaxTree(state, pick(state.doc.length), 5000);
          state = state.update({}).state;
          expectKeptUp(state, where + ", parsed further");
        }
      }
      setPace(0);
      state = fullyParsed(state);
      expectKeptUp(state, `round ${round}, parsed`);
      text = state.doc.toString();
    }
  });
});
