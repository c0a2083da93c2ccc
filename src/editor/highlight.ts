import { HighlightStyle } from "@codemirror/language";
import { tags } from "@lezer/highlight";
import { viewHighlighting } from "./viewHighlighting";

/** Source mode: the Markdown marks in the accent colour, headings strong. */
export const codeHighlightStyle = HighlightStyle.define([
  { tag: tags.heading, color: "var(--text-strong)", fontWeight: "600" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.strong, fontWeight: "700" },
  { tag: tags.strikethrough, textDecoration: "line-through" },
  { tag: [tags.link, tags.url], color: "var(--accent)" },
  { tag: tags.monospace, color: "var(--text)" },
  { tag: tags.quote, color: "var(--text-muted)" },
  { tag: tags.list, color: "var(--accent)" },
  { tag: [tags.meta, tags.comment], color: "var(--text-faint)" },
  // Heading, quote, list, emphasis, strikethrough, code, link, subscript and
  // superscript marks, hard breaks and table delimiters. Last, so that a mark
  // inside a heading or a quote takes this colour rather than the block's.
  { tag: tags.processingInstruction, color: "var(--accent)" },
]);

export const codeHighlighting = viewHighlighting(codeHighlightStyle);

/**
 * Rendered mode: headings, quotes and inline code take their look from the
 * live-rendering line and mark classes. Emphasis keeps its slant and weight
 * here, since the rendered mode hides the marks that would otherwise show it.
 */
export const renderedHighlightStyle = HighlightStyle.define([
  { tag: tags.link, color: "var(--accent)", textDecoration: "underline" },
  { tag: tags.url, color: "var(--accent)" },
  { tag: tags.strikethrough, textDecoration: "line-through" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.strong, fontWeight: "700" },
]);

export const renderedHighlighting = viewHighlighting(renderedHighlightStyle);
