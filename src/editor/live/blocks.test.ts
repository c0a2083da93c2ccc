import { ensureSyntaxTree } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import {
  blockListField,
  buildBlockWidgets,
  findBlocks,
  sourceLineDecoration,
  type Block,
} from "./blocks";
import { darkModeField } from "./darkMode";
import { MermaidWidget } from "./diagram";
import { TableWidget } from "./table";
import { fullyParsed, stateOf } from "./testing";

// The block decorations of a state, one entry each: "table 4-30", "diagram
// 0-20 dark", or "src 4" for a line shown as source.
function blocks(marked: string, extensions: Extension = []): string[] {
  const state = stateOf(marked, extensions);
  const out: string[] = [];
  buildBlockWidgets(state).between(0, state.doc.length, (from, to, d) => {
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

describe("the list of blocks", { timeout: 30000 }, () => {
  test("kept up through edits and parser progress, it is what a fresh look at the tree finds", () => {
    const next = random(7);
    const pick = (n: number) => Math.floor(next() * n);
    const plain = (list: readonly Block[]) => list.map((b) => `${b.kind} ${b.from}-${b.to}`);
    let text = NOTE.repeat(40);
    for (let round = 0; round < 40; round++) {
      // A state is parsed only near its start at first, and edits keep
      // the parse short until the parser is given more time.
      let state = stateOf(text, [blockListField], { parsed: false });
      for (let step = 0; step < 8; step++) {
        const doc = state.doc;
        const line = doc.line(1 + pick(doc.lines));
        const at = next() < 0.7 ? line.from : line.to;
        const remove = next() < 0.3 ? Math.min(doc.length - at, pick(60)) : 0;
        const insert = next() < 0.8 ? EDITS[pick(EDITS.length)]! : "";
        state = state.update({ changes: { from: at, to: at + remove, insert } }).state;
        if (next() < 0.5) {
          ensureSyntaxTree(state, pick(state.doc.length), 5000);
          state = state.update({}).state;
        }
      }
      state = fullyParsed(state);
      expect(plain(state.field(blockListField).blocks), `round ${round}`).toEqual(
        plain(findBlocks(state).blocks),
      );
      text = state.doc.toString();
    }
  });
});
