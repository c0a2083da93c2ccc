import { EditorSelection, type EditorState, type RangeSet } from "@codemirror/state";
import { Decoration, type EditorView } from "@codemirror/view";
import { highlightTree } from "@lezer/highlight";
import { syntaxTree } from "@codemirror/language";
import { describe, expect, test } from "vitest";
import { markedUpNote } from "../test/fixtures/markedUpNote";
import { seededRandom } from "../test/random";
import { fullyParsed, parserClock, stateOf, viewOf } from "../test/liveEditor";
import { renderedHighlightStyle } from "./highlight";
import { livePreview } from "./live";
import {
  blockListField,
  blocksOf,
  blockWidgetsField,
  buildBlockWidgets,
  findBlocks,
} from "./live/blocks";
import { buildInlineDecorations, inlineDecorationsPlugin } from "./live/inline";
import { lineSpans, reparsedSpans } from "./patchDecorations";
import { viewHighlightingPlugin } from "./viewHighlighting";

// Decorations as comparable lines: place, class, widget and its state.
function listed(set: RangeSet<Decoration>): string[] {
  const out: string[] = [];
  set.between(0, 1e9, (from, to, d) => {
    const w = d.spec.widget as
      { constructor: { name: string }; checked?: boolean; source?: string } | undefined;
    out.push(
      `${from}-${to} ${d.spec.class ?? ""} ${w ? `${w.constructor.name}:${w.checked ?? ""}:${w.source ?? ""}` : ""}`,
    );
  });
  return out;
}

function freshHighlighting(view: EditorView): string[] {
  const marks: [number, number, string][] = [];
  for (const { from, to } of view.visibleRanges)
    highlightTree(
      syntaxTree(view.state),
      renderedHighlightStyle,
      (a, b, c) => marks.push([a, b, c]),
      from,
      to,
    );
  return listed(
    Decoration.set(
      marks.map(([a, b, c]) => Decoration.mark({ class: c }).range(a, b)),
      true,
    ),
  );
}

// Text that changes how Markdown reads: marks, fences opened and closed,
// tables made and broken, list, task, quote and heading markers, comments.
const snippets = [
  "x",
  " ",
  "\n",
  "\n\n",
  "*",
  "**",
  "`",
  "```",
  "```mermaid\n",
  "~~",
  "[",
  "](u)",
  "|",
  "| a | b |\n| - | - |\n",
  "---\n",
  "> ",
  "- ",
  "- [ ] ",
  "- [x] ",
  "1. ",
  "# ",
  "<!--",
  "-->",
  "===\n",
  "    ",
  "_",
];

function randomStep(state: EditorState, random: () => number) {
  const len = state.doc.length;
  const at = Math.floor(random() * (len + 1));
  const r = random();
  if (r < 0.25) return { selection: EditorSelection.cursor(at) };
  if (r < 0.4) {
    const to = Math.min(len, at + Math.floor(random() * 20));
    return { changes: { from: at, to }, selection: EditorSelection.cursor(at) };
  }
  const insert = snippets[Math.floor(random() * snippets.length)]!;
  // Mostly typing at the cursor, as a key press does.
  const from = r < 0.8 ? state.selection.main.head : at;
  return { changes: { from, insert }, selection: EditorSelection.cursor(from + insert.length) };
}

// The walks wait for nothing and their parser's clock is their own: their
// time is a fixed amount of work, which a loaded machine spreads over any
// number of seconds. So they have no time limit.
describe("decorations patched after a change are those built afresh", { timeout: 0 }, () => {
  test.each([1, 2, 3])("random edits and cursor moves in a marked-up note (seed %i)", (seed) => {
    const setPace = parserClock();
    const highlighting = viewHighlightingPlugin(renderedHighlightStyle);
    const view = viewOf(markedUpNote(3000, seed) + "‸", [livePreview, highlighting]);
    const random = seededRandom(seed);
    let compared = 0;
    for (let step = 0; step < 300; step++) {
      // Mostly the parser keeps up with a change; now and then it stops
      // short of the lines shown, as on a busy machine.
      setPace(random() < 0.9 ? 0 : 10);
      view.dispatch(randomStep(view.state, random));
      const { state } = view;
      expect(listed(view.plugin(inlineDecorationsPlugin)!.decorations)).toEqual(
        listed(buildInlineDecorations(view)),
      );
      expect(listed(state.field(blockWidgetsField))).toEqual(listed(buildBlockWidgets(state)));
      expect(blocksOf(state.field(blockListField))).toEqual(blocksOf(findBlocks(state)));
      const end = view.visibleRanges[view.visibleRanges.length - 1]?.to ?? 0;
      if (syntaxTree(state).length >= end) {
        expect(listed(view.plugin(highlighting)!.decorations)).toEqual(freshHighlighting(view));
        compared++;
      }
    }
    expect(compared).toBeGreaterThan(250);
  });
});

describe("the spans a change may read otherwise", () => {
  const text = [
    "# Title",
    "",
    "Some *prose* here.",
    "",
    "```ts",
    "code",
    "```",
    "",
    "- a list",
    "",
    "Last words.",
    "",
  ].join("\n");
  const at = (s: string, plus = 0) => text.indexOf(s) + plus;
  // The text of each span after replacing [from, to] with `insert`.
  const spansAfter = (from: number, to: number, insert: string) => {
    const state = stateOf(text);
    const tr = state.update({ changes: { from, to, insert } });
    const next = fullyParsed(tr.state);
    const spans = reparsedSpans(tr.changes, syntaxTree(state), syntaxTree(next));
    return spans && lineSpans(next.doc, spans).map(([a, b]) => next.sliceDoc(a, b));
  };

  test.each([
    [
      "a key in a paragraph: its lines",
      at("prose", 2),
      at("prose", 2),
      "x",
      ["Some *prxose* here."],
    ],
    [
      "a line break in a paragraph: both halves",
      at("prose", 2),
      at("prose", 2),
      "\n\n",
      ["Some *pr\n\nose* here."],
    ],
    [
      "a closing fence typed after a list: the list and the new code block",
      at("- a list", 8),
      at("- a list", 8),
      "\n\n```\nnew\n```",
      ["- a list\n\n```\nnew\n```"],
    ],
    [
      "the opening fence deleted: its closing fence opens a block that runs to the end",
      at("```ts"),
      at("```ts", 6),
      "",
      ["code\n```\n\n- a list\n\nLast words.\n"],
    ],
    [
      "a fence opened and never closed: to the end",
      at("Last"),
      at("Last"),
      "```\n",
      ["```\nLast words.\n"],
    ],
    ["a heading's mark: the heading", 0, 0, "#", ["## Title"]],
  ] as const)("%s", (_, from, to, insert, expected) => {
    expect(spansAfter(from, to, insert)).toEqual(expected);
  });
});
