import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import { markdownExtension } from "./extensions";
import { LONGEST_PARSED_INLINE } from "./longParagraphs";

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
