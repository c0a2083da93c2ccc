import type { BlockContext, LeafBlock, Line, MarkdownConfig } from "@lezer/markdown";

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

/**
 * The length from which a paragraph ends at its next plain line, which then
 * starts another paragraph. The parser reads a paragraph in one step that
 * nothing can pause, and reads it again after each edit inside it, so a note
 * that is one huge paragraph (a pasted log) would cost in proportion to its
 * length on every key press. In pieces of about this length, an edit reads
 * again only the piece it is in (the parser's reuse stops at the end of the
 * last piece before it: patches/@lezer+markdown*). Where a piece ends depends
 * only on the text from its start, so a parse after an edit gives the pieces
 * a fresh parse gives. An inline mark crossing a cut (a code span, an
 * emphasis) is not recognised.
 */
export const LONGEST_UNCUT_PARAGRAPH = 10_000;

const CHAR_0 = 48;
const CHAR_9 = 57;
const CHAR_BRACKET = 91;

/**
 * Whether a line, as the first line of a block, starts a paragraph just as it
 * continues one: its first character is a letter, a digit that does not
 * start an ordered list item ("2. "), a "[" that does not start a link
 * reference definition or a task ("[INFO] ..." but not "[a]: /b" or "[x] a"),
 * or beyond ASCII; it holds no "|" (a table row, and a piece starting with
 * one could never be cut); it is not a lazy continuation (its blockquote or
 * list item goes on).
 */
function startsPlainParagraph(cx: BlockContext, line: Line): boolean {
  // The number of enclosing blocks the line goes on with: a field the parser
  // keeps on each line but does not declare.
  if ((line as Line & { depth: number }).depth < cx.depth) return false;
  const text = line.text;
  const first = line.next;
  if (first === CHAR_BRACKET) {
    // A label ends at the first "]" and holds no "[" or escape; one of a
    // single character may be a task's box ("[ ] ", "[x] ").
    const close = text.slice(line.pos + 1).search(/[[\]\\]/) + line.pos + 1;
    if (
      close <= line.pos + 2 ||
      text[close] !== "]" ||
      text[close + 1] === ":" ||
      close + 1 >= text.length
    )
      return false;
  } else if (first >= CHAR_0 && first <= CHAR_9) {
    let end = line.pos;
    while (end < text.length && text.charCodeAt(end) >= CHAR_0 && text.charCodeAt(end) <= CHAR_9)
      end++;
    const after = text[end];
    if (after === "." || after === ")") return false;
  } else if (!/[A-Za-z]/.test(String.fromCharCode(first)) && first < 128) {
    return false;
  }
  return text.indexOf("|", line.pos) < 0;
}

/**
 * Leaves that may be cut: their first line holds no "|" (it may be a table's
 * header). Kept per leaf, as the question is asked again at each line once a
 * leaf is long.
 */
const mayBeCut = new WeakMap<LeafBlock, boolean>();

function leafMayBeCut(leaf: LeafBlock): boolean {
  let may = mayBeCut.get(leaf);
  if (may === undefined) {
    const firstLineEnd = leaf.content.indexOf("\n");
    const firstLine = firstLineEnd < 0 ? leaf.content : leaf.content.slice(0, firstLineEnd);
    may = !firstLine.includes("|");
    mayBeCut.set(leaf, may);
  }
  return may;
}

/**
 * Reads inline texts longer than `LONGEST_PARSED_INLINE` as plain text, and
 * cuts paragraphs longer than `LONGEST_UNCUT_PARAGRAPH` into pieces.
 */
export const plainLongParagraphs: MarkdownConfig = {
  parseBlock: [
    {
      name: "LongParagraphCut",
      endLeaf: (cx, line, leaf) =>
        leaf.content.length >= LONGEST_UNCUT_PARAGRAPH &&
        startsPlainParagraph(cx, line) &&
        leafMayBeCut(leaf),
    },
  ],
  parseInline: [
    {
      name: "PlainLongText",
      before: "Escape",
      parse: (cx, _next, pos) =>
        pos === cx.offset && cx.end - cx.offset > LONGEST_PARSED_INLINE ? cx.end : -1,
    },
  ],
};
