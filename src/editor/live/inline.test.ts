import { forceParsing, syntaxTreeAvailable } from "@codemirror/language";
import { describe, expect, test } from "vitest";
import { livePreview } from ".";
import { BulletWidget } from "./bullet";
import {
  dimDecoration,
  hideDecoration,
  inlineCodeDecoration,
  inlineDecorationsPlugin,
  inlineEntries,
  resolveOverlaps,
  type InlineEntry,
} from "./inline";
import { CheckboxWidget } from "./taskBox";
import { stateOf, viewOf } from "../../test/liveEditor";

// The text as the rendered mode draws it: line classes as "[h1]" before the
// line, hidden ranges left out, faint ranges in braces, inline code in ‹›,
// bullets as "•" and task boxes as "☐" or "☑".
function picture(marked: string): string {
  const state = stateOf(marked);
  const entries = inlineEntries(state, [{ from: 0, to: state.doc.length }]);
  const text = state.doc.toString();
  // At one place the longest mark opens first and the latest-opened closes
  // first, so that marks nest.
  const opens = new Map<number, [string, number][]>();
  const closes = new Map<number, [string, number][]>();
  const open = (pos: number, s: string, end: number) =>
    opens.set(pos, [...(opens.get(pos) ?? []), [s, end]]);
  const close = (pos: number, s: string, start: number) =>
    closes.set(pos, [...(closes.get(pos) ?? []), [s, start]]);
  const replaced: InlineEntry[] = [];
  for (const e of entries) {
    if (e.kind === "line")
      open(e.from, `[${e.decoration.spec.class.replace("cm-rm-", "")}]`, Infinity);
    else if (e.kind === "replace") replaced.push(e);
    else if (e.decoration === dimDecoration) (open(e.from, "{", e.to), close(e.to, "}", e.from));
    else if (e.decoration === inlineCodeDecoration)
      (open(e.from, "‹", e.to), close(e.to, "›", e.from));
    else throw new Error("unknown mark");
  }
  let out = "";
  for (let pos = 0; pos <= text.length; pos++) {
    const opening = (opens.get(pos) ?? []).sort((a, b) => b[1] - a[1]).map(([s]) => s);
    const closing = (closes.get(pos) ?? []).sort((a, b) => b[1] - a[1]).map(([s]) => s);
    out += closing.join("") + opening.join("");
    const r = replaced.find((e) => e.from === pos);
    if (r) {
      const widget = r.decoration.spec.widget;
      out +=
        widget instanceof CheckboxWidget
          ? widget.checked
            ? "☑"
            : "☐"
          : widget instanceof BulletWidget
            ? "•"
            : "";
      pos = r.to - 1;
      continue;
    }
    if (pos < text.length) out += text[pos];
  }
  return out;
}

describe("inline marks", () => {
  test.each([
    // Headings: one to six hashes and white space; the line keeps its style on the cursor line.
    ["# Title\n‸", "[h1]Title\n"],
    ["###### Six\n‸", "[h6]Six\n"],
    ["#nohead\n####### seven\n‸", "#nohead\n####### seven\n"],
    ["# \n‸", "[h1]\n"],
    ["## Sub‸", "[h2]{## }Sub"],
    ["  #\tIndented\n‸", "[h1]  Indented\n"],
    // Quotes: the signs written together and at most one blank.
    ["> a\n>> b\n> > c\n‸", "[quote]a\n[quote]b\n[quote]> c\n"],
    ["> # not heading\n> - not bullet\n‸", "[quote]# not heading\n[quote]- not bullet\n"],
    // Tasks and bullets.
    ["- [ ] open\n- [x] done\n* [X] DONE\n‸", "[task]☐open\n[task]☑done\n[task]☑DONE\n"],
    ["- [ ]\n‸", "•[ ]\n"],
    ["-   three blanks\n+ plus\n‸", "•three blanks\n•plus\n"],
    ["- [ ] t‸", "[task]{- [ ] }t"],
    ["- b‸", "{- }b"],
    ["1. ordered\n‸", "1. ordered\n"],
    // Emphasis, strong, strikethrough, inline code, links and images.
    ["*em* **strong** _u_ ~~del~~\n‸", "em strong u del\n"],
    ["a `code` b\n‸", "a ‹code› b\n"],
    ["a `code`‸", "a ‹{`}code{`}›"],
    ["[text](https://a.org) ![alt](i.png)\n‸", "text alt\n"],
    ["*a*\n**b**‸", "a\n{**}b{**}"],
    // Bare addresses keep their text; an angle-bracket autolink loses its brackets.
    ["see https://a.org and <https://b.org>\n‸", "see https://a.org and https://b.org\n"],
    // Fenced code: the fences hidden, the info word shown; lines inside still
    // match the line patterns.
    ["```js\n# x\n- y\n```\n‸", "js\n[h1]x\n•y\n\n"],
    // Tables: the line patterns apply, the syntax stage does not.
    ["| *a* | b |\n|---|---|\n| `c` | d |\n‸", "| *a* | b |\n|---|---|\n| `c` | d |\n"],
    // Diagrams are left alone by the syntax stage.
    ["```mermaid\n*a*\n```\n‸", "```mermaid\n*a*\n```\n"],
    // A selection over several lines dims every one of them.
    ["«# a\n- b\n- [ ] c»\n*d*", "[h1]{# }a\n{- }b\n[task]{- [ ] }c\nd"],
    // Several cursors, each on its own line.
    ["*a*‸\n*b*\n*c*‸", "{*}a{*}\nb\n{*}c{*}"],
  ])("%j", (marked, expected) => {
    expect(picture(marked)).toBe(expected);
  });

  test("a task box's widget holds the offsets of its three characters", () => {
    const state = stateOf("  - [x]  done\n‸");
    const widget = inlineEntries(state, [{ from: 0, to: state.doc.length }]).find(
      (e) => e.decoration.spec.widget instanceof CheckboxWidget,
    )!;
    expect([widget.from, widget.to]).toEqual([2, 9]);
    const box = widget.decoration.spec.widget as CheckboxWidget;
    expect([box.checked, state.sliceDoc(box.from, box.to)]).toEqual([true, "[x]"]);
  });

  test("of two overlapping replaces the earlier wins, of two that start together the shorter", () => {
    const entry = (kind: InlineEntry["kind"], from: number, to: number): InlineEntry => ({
      kind,
      from,
      to,
      decoration: kind === "mark" ? dimDecoration : hideDecoration,
    });
    const kept = resolveOverlaps([
      entry("replace", 0, 5),
      entry("replace", 2, 4),
      entry("mark", 1, 2),
      entry("replace", 5, 6),
      entry("replace", 0, 3),
      entry("replace", 3, 4),
      entry("line", 0, 0),
    ]);
    expect(kept.map((e) => `${e.kind} ${e.from}-${e.to}`)).toEqual([
      "line 0-0",
      "replace 0-3",
      "mark 1-2",
      "replace 3-4",
      "replace 5-6",
    ]);
  });

  test("only the lines of the given ranges are looked at", () => {
    const state = stateOf("# a\n# b\n# c\n‸");
    const entries = inlineEntries(state, [{ from: 4, to: 7 }]);
    expect(entries.map((e) => [e.kind, e.from, e.to])).toEqual([
      ["line", 4, 4],
      ["replace", 4, 6],
    ]);
    expect(entries[1]!.decoration).toBe(hideDecoration);
  });
});

// Parses a 10,000-line note to its end: a fixed amount of work, which a loaded
// machine only spreads out, so no time limit.
describe("the inline plugin in a view", { timeout: 0 }, () => {
  test("marks lines that the parser reaches after a jump, without any further edit or move", () => {
    // A state is first parsed only near its start; the rest comes later.
    const lines = Array.from({ length: 5000 }, (_, i) => `line *${i}* text`);
    const view = viewOf(lines.join("\n\n") + "\n‸", [livePreview], { parsed: false });
    const end = view.state.doc.length;
    view.dispatch({ selection: { anchor: end }, scrollIntoView: true });
    expect(syntaxTreeAvailable(view.state, end)).toBe(false);
    forceParsing(view, end, Infinity); // however long a loaded machine takes
    const last = view.state.doc.line(view.state.doc.lines - 1);
    const hidden: number[] = [];
    view.plugin(inlineDecorationsPlugin)!.decorations.between(last.from, last.to, (from, _, d) => {
      if (d === hideDecoration) hidden.push(from - last.from);
    });
    expect(hidden).toEqual([5, 10]);
  });
});
