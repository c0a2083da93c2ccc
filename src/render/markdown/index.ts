// The page's own small Markdown-to-HTML converter: a fixed, line-based
// grammar used by the exports, plus the table and inline functions that the
// editor's table widget shares with it, so a table reads the same in both.
//
// Every function is pure and total. Every character of the input that
// reaches the output is escaped exactly once, so raw HTML comes out as text.
//
// Nothing here uses a regular expression that can backtrack: the line tests
// and the inline pairing are hand-written forward scans, so the time taken
// grows with the length of the input and nothing else.
//
// One file per concept: text.ts (whitespace), output.ts (pieces and
// escaping), table.ts, inline.ts, lineTests.ts and blocks.ts (the whole
// document).
export { markdownToHtml } from "./blocks";
export { inlineMarkdownToHtml } from "./inline";
export { escapeHtml } from "./output";
export {
  isDelimiterRow,
  isTableStart,
  padCells,
  splitTableRow,
  tableAlignments,
  type ColumnAlignment,
  type TableCell,
} from "./table";
