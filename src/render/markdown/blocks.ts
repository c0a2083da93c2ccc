// The block grammar: a whole document, line by line, as an HTML fragment of
// paragraphs, headings, quotes, lists, code blocks and tables.
import { writeInline } from "./inline";
import {
  bulletEnd,
  closesFence,
  continues,
  headingLevel,
  isQuote,
  itemText,
  openingFence,
  orderedEnd,
  quoteMark,
  restOfLine,
  taskBox,
} from "./lineTests";
import { Output, writeEscaped } from "./output";
import { alignments, splitTableRow, tableHead, type ColumnAlignment } from "./table";
import { isBlank, isSpace, skipSpace } from "./text";

// Each entry of the fragment (one tag or item) starts with a constant piece
// that carries the LF separating it from the entry before, so the output
// holds few pieces.

/** The opening piece of a table cell, by tag and column alignment. */
function cellOpening(tag: "th" | "td", alignment: ColumnAlignment): string {
  return CELL_OPENINGS[tag][alignment ?? "none"];
}

const CELL_OPENINGS = Object.fromEntries(
  (["th", "td"] as const).map((tag) => [
    tag,
    {
      none: `\n<${tag}>`,
      left: `\n<${tag} style="text-align:left">`,
      right: `\n<${tag} style="text-align:right">`,
      center: `\n<${tag} style="text-align:center">`,
    },
  ]),
) as Record<"th" | "td", Record<"none" | "left" | "right" | "center", string>>;

/** By heading level: the heading's tags. */
const HEADING_OPENINGS = ["", "\n<h1>", "\n<h2>", "\n<h3>", "\n<h4>", "\n<h5>", "\n<h6>"];
const HEADING_CLOSINGS = ["", "</h1>", "</h2>", "</h3>", "</h4>", "</h5>", "</h6>"];

/**
 * The whole document as an HTML fragment, one tag or item per line. Lists do
 * not nest, quotes do not nest, and there are no thematic breaks, underlined
 * headings or raw HTML.
 */
export function markdownToHtml(markdown: string): string {
  const crs = markdown.includes("\r");
  const text = crs ? markdown.replace(/\r\n/g, "\n") : markdown;
  const lines = text.split("\n");
  // Whether a line may hold a line terminator other than LF.
  const breaks = (crs && text.includes("\r")) || text.includes("\u2028") || text.includes("\u2029");
  const out = new Output();
  let list: "ul" | "ol" | null = null;
  const closeList = () => {
    if (list) out.push(list === "ul" ? "\n</ul>" : "\n</ol>");
    list = null;
  };
  const openList = (tag: "ul" | "ol") => {
    if (list === tag) return;
    closeList();
    out.push(tag === "ul" ? "\n<ul>" : "\n<ol>");
    list = tag;
  };

  let i = 0;
  // Gathers an item's text: its own, then each following line that
  // continues, trimmed. Leaves `i` at the first line not taken.
  const gather = (first: string): string => {
    let text = first;
    for (i += 1; continues(lines, i); i++) text += ` ${lines[i].trim()}`;
    return text;
  };

  while (i < lines.length) {
    const line = lines[i];
    const indent = skipSpace(line, 0);

    if (indent === line.length) {
      closeList();
      i += 1;
      continue;
    }

    const fence = openingFence(line, indent);
    if (fence) {
      closeList();
      let end = i + 1;
      while (end < lines.length && !closesFence(lines[end], fence)) end++;
      const mermaid = fence.info.toLowerCase() === "mermaid";
      out.push(mermaid ? '\n<pre class="mermaid">' : "\n<pre><code>");
      const code = lines.slice(i + 1, end).join("\n");
      writeEscaped(code, 0, code.length, out);
      out.push(mermaid ? "</pre>" : "</code></pre>");
      i = end + 1;
      continue;
    }

    const level = headingLevel(line);
    const heading = level > 0 ? restOfLine(line, skipSpace(line, level), breaks) : null;
    if (heading !== null) {
      closeList();
      out.push(HEADING_OPENINGS[level]);
      writeInline(heading, out);
      out.push(HEADING_CLOSINGS[level]);
      i += 1;
      continue;
    }

    if (isQuote(line, indent)) {
      closeList();
      let quote: string | null = null;
      for (let mark = indent; mark >= 0; mark = i < lines.length ? quoteMark(lines[i]) : -1) {
        const quoted = lines[i++];
        const rest = quoted.slice(mark + 1 + (isSpace(quoted.charCodeAt(mark + 1)) ? 1 : 0));
        quote = quote === null ? rest : `${quote} ${rest}`;
      }
      out.push("\n<blockquote>");
      writeInline(quote ?? "", out);
      out.push("</blockquote>");
      continue;
    }

    const bullet = bulletEnd(line, indent);
    if (bullet >= 0) {
      const task = taskBox(line, skipSpace(line, bullet), breaks);
      const text = task ? task.text : itemText(line, bullet, breaks);
      if (text !== null) {
        openList("ul");
        if (!task) out.push("\n<li>");
        else if (task.checked) out.push('\n<li><input type="checkbox" disabled checked> ');
        else out.push('\n<li><input type="checkbox" disabled> ');
        writeInline(gather(text), out);
        out.push("</li>");
        continue;
      }
    }

    const ordered = orderedEnd(line, indent);
    const orderedText = ordered >= 0 ? itemText(line, ordered, breaks) : null;
    if (orderedText !== null) {
      openList("ol");
      out.push("\n<li>");
      writeInline(gather(orderedText), out);
      out.push("</li>");
      continue;
    }

    const table = tableHead(lines, i);
    if (table) {
      closeList();
      const { header } = table;
      const columns = alignments(table.delimiters);
      out.push("\n<table>\n<thead>\n<tr>");
      for (let k = 0; k < header.length; k++) {
        out.push(cellOpening("th", columns[k]));
        writeInline(header[k].text, out);
        out.push("</th>");
      }
      out.push("\n</tr>\n</thead>");
      i += 2;
      let body = false;
      while (i < lines.length && !isBlank(lines[i]) && lines[i].includes("|")) {
        const row = lines[i++];
        out.push(body ? "\n<tr>" : "\n<tbody>\n<tr>");
        body = true;
        // The row's cells cut to the header's count; a missing cell is empty.
        const cells = splitTableRow(row);
        for (let k = 0; k < header.length; k++) {
          out.push(cellOpening("td", columns[k]));
          if (k < cells.length) writeInline(cells[k].text, out);
          out.push("</td>");
        }
        out.push("\n</tr>");
      }
      out.push(body ? "\n</tbody>\n</table>" : "\n</table>");
      continue;
    }

    closeList();
    let paragraph = line;
    for (i += 1; continues(lines, i); i++) paragraph += ` ${lines[i]}`;
    out.push("\n<p>");
    writeInline(paragraph, out);
    out.push("</p>");
  }
  closeList();
  // Every entry began with the LF that separates it from the one before.
  return out.text().slice(1);
}
