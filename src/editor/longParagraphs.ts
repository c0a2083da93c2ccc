import type { MarkdownConfig } from "@lezer/markdown";

/**
 * The longest inline text (a paragraph, a heading, a table cell) whose marks
 * are parsed. The parser reads a block's inline text in one go, and some of
 * its steps cost in proportion to the text already read (each "]" looks back
 * over every mark before it), so a note holding one very long line with many
 * brackets would stop the window for minutes, on opening and on every key
 * press in that line. Longer texts are read as plain text: no emphasis, code
 * or link is recognised inside them.
 */
export const LONGEST_PARSED_INLINE = 50_000;

/** Reads inline texts longer than `LONGEST_PARSED_INLINE` as plain text. */
export const plainLongParagraphs: MarkdownConfig = {
  parseInline: [
    {
      name: "PlainLongText",
      before: "Escape",
      parse: (cx, _next, pos) =>
        pos === cx.offset && cx.end - cx.offset > LONGEST_PARSED_INLINE ? cx.end : -1,
    },
  ],
};
