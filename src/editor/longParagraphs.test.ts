import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import { markdownExtension } from "./extensions";
import { LONGEST_PARSED_INLINE, LONGEST_UNCUT_PARAGRAPH } from "./longParagraphs";

function nodeNames(doc: string): string[] {
  const state = EditorState.create({ doc, extensions: markdownExtension });
  const names: string[] = [];
  ensureSyntaxTree(state, doc.length, Infinity)!.iterate({ enter: (n) => void names.push(n.name) });
  return names;
}

// Parsing texts of this size takes a while on a loaded machine.
describe("long inline texts", { timeout: 30000 }, () => {
  const unit = "[a](b) *c* ";
  const fill = (length: number) => unit.repeat(Math.ceil(length / unit.length)).slice(0, length);

  test("a paragraph up to the limit has its marks parsed", () => {
    const names = nodeNames(fill(LONGEST_PARSED_INLINE));
    expect(names).toContain("Link");
    expect(names).toContain("Emphasis");
  });

  test("a longer paragraph or heading is plain text", () => {
    const long = fill(LONGEST_PARSED_INLINE + 1);
    expect(nodeNames(long)).toEqual(["Document", "Paragraph"]);
    expect(nodeNames(`# ${long}`)).toEqual(["Document", "ATXHeading1", "HeaderMark"]);
    // Other blocks keep their marks.
    expect(nodeNames(`${long}\n\n*x*`)).toContain("Emphasis");
  });
});

describe("long paragraphs", { timeout: 30000 }, () => {
  // Lines up to about three pieces' length.
  const lines = (first: string, line: string) =>
    first + line.repeat(Math.ceil((3 * LONGEST_UNCUT_PARAGRAPH) / line.length));
  const count = (names: string[], name: string) => names.filter((n) => n === name).length;

  test("are cut into pieces at plain lines", () => {
    const names = nodeNames(lines("first line\n", "a plain line of a log, *marked*\n"));
    expect(count(names, "Paragraph")).toBe(3);
    // Each piece's marks are parsed.
    expect(count(names, "Emphasis")).toBeGreaterThan(100);
    expect(count(nodeNames(lines("first\n", "[INFO] a line of a log\n")), "Paragraph")).toBe(3);
    // In a blockquote, at each line that goes on with the quote.
    const quoted = nodeNames(lines("> first line\n", "> 12:00 a quoted line of a log\n"));
    expect(count(quoted, "Blockquote")).toBe(1);
    expect(count(quoted, "Paragraph")).toBe(3);
  });

  test.each([
    ["a table", "| a | b |\n|---|---|\n", "| 1 | 2 |\n"],
    ["a first line with a bar (a table may follow it)", "a | b\n", "some text\n"],
    ["lines that would start a link reference definition", "first\n", "[a]: /b\n"],
    ["lines that may start a link reference definition", "first\n", "[a\n"],
    ["lines that would start a list", "first\n", "2. x\n"],
    ["lines that would start a task", "- first\n", "  [x] y\n"],
    ["lines with a bar", "first\n", "a | b\n"],
    ["lines that go on lazily", "> first\n", "lazy line\n"],
  ])("are not cut before %s", (_, first, line) => {
    const names = nodeNames(lines(first, line));
    const blocks = names.filter((n) => ["Paragraph", "Table", "LinkReference", "Task"].includes(n));
    expect(blocks.length).toBeLessThanOrEqual(2);
    expect(count(names, "Paragraph")).toBeLessThanOrEqual(1);
  });
});
