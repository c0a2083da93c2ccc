import { ensureSyntaxTree, type HighlightStyle } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { highlightTree } from "@lezer/highlight";
import { describe, expect, test } from "vitest";
import { createCompartments, createEditorState } from "./extensions";
import { codeHighlightStyle, renderedHighlightStyle } from "./highlight";

function parsed(doc: string): EditorState {
  const state = createEditorState(doc, {
    mode: "code",
    editable: true,
    compartments: createCompartments(),
    callbacks: () => ({ onChange() {}, onCounts() {}, onSave() {} }),
  });
  if (!ensureSyntaxTree(state, state.doc.length, Infinity)) throw new Error("parse did not finish");
  return state;
}

function nodeNames(state: EditorState, from = 0, to = state.doc.length): Set<string> {
  const names = new Set<string>();
  ensureSyntaxTree(state, state.doc.length)!.iterate({
    from,
    to,
    enter: (n) => void names.add(n.name),
  });
  return names;
}

describe("the Markdown language", () => {
  test.each([
    ["| a | b |\n|---|---|\n| 1 | 2 |", "Table"],
    ["- [x] done", "Task"],
    ["~~gone~~", "Strikethrough"],
    ["see https://example.com today", "URL"],
    ["H~2~O", "Subscript"],
    ["x^2^", "Superscript"],
    ["a :smile: b", "Emoji"],
    ["<b>bold</b>", "HTMLTag"],
  ])("parses %j with a %s node", (doc, node) => {
    expect(nodeNames(parsed(doc))).toContain(node);
  });

  test("leaves the body of a fenced code block unparsed", () => {
    const state = parsed("```js\nconst x = { a: [1] };\n```\n");
    expect([...nodeNames(state)].sort()).toEqual([
      "CodeInfo",
      "CodeMark",
      "CodeText",
      "Document",
      "FencedCode",
    ]);
  });
});

// The declarations that a highlight style gives the character at `at`, as the
// page would apply them: the span's classes are equally specific, so of two
// rules setting one property the later rule of the sheet wins.
function styleOf(style: HighlightStyle, doc: string, at: string): string[] {
  const state = parsed(doc);
  const pos = doc.indexOf(at);
  let spanClasses: string[] = [];
  highlightTree(ensureSyntaxTree(state, doc.length)!, style, (from, to, classes) => {
    if (from <= pos && pos < to) spanClasses = classes.split(" ");
  });
  const applied = new Map<string, string>();
  for (const rule of style.module!.getRules().split("\n")) {
    const match = /^\.(\S+) \{(.*)\}$/.exec(rule);
    if (!match || !spanClasses.includes(match[1])) continue;
    for (const declaration of match[2].split(";")) {
      const [property, value] = declaration.split(":").map((part) => part.trim());
      if (property) applied.set(property, value);
    }
  }
  return [...applied].map(([property, value]) => `${property}: ${value}`).sort();
}

const accent = "color: var(--accent)";

describe("highlighting", () => {
  test.each([
    ["# Title", "T", ["color: var(--text-strong)", "font-weight: 600"]],
    ["### Third", "T", ["color: var(--text-strong)", "font-weight: 600"]],
    ["# Title", "#", [accent, "font-weight: 600"]],
    ["> quoted", ">", [accent]],
    ["> quoted", "q", ["color: var(--text-muted)"]],
    ["- item", "-", [accent]],
    ["1. item", "1", [accent]],
    ["a *em* b", "e", ["font-style: italic"]],
    ["a **st** b", "s", ["font-weight: 700"]],
    ["a ~~del~~ b", "d", ["text-decoration: line-through"]],
    ["a ~~del~~ b", "~", [accent, "text-decoration: line-through"]],
    ["H~2~O", "~", [accent]],
    ["[text](http://x.y)", "t", [accent]],
    ["[text](http://x.y)", "h", [accent]],
    ["a `code` b", "c", ["color: var(--text)"]],
    ["a `code` b", "`", [accent]],
    ["a <!-- note --> b", "n", ["color: var(--text-faint)"]],
    ["plain words", "w", []],
  ])("source mode: %j at %j", (doc, at, expected) => {
    expect(styleOf(codeHighlightStyle, doc, at)).toEqual(expected);
  });

  test.each([
    ["[text](http://x.y)", "t", [accent, "text-decoration: underline"]],
    ["![alt](pic.png)", "a", [accent, "text-decoration: underline"]],
    ["see https://example.com", "h", [accent]],
    ["a ~~del~~ b", "d", ["text-decoration: line-through"]],
    ["# Title", "T", []],
    ["> quoted", "q", []],
  ])("rendered mode: %j at %j", (doc, at, expected) => {
    expect(styleOf(renderedHighlightStyle, doc, at)).toEqual(expected);
  });
});
