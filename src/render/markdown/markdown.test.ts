import { describe, expect, it } from "vitest";
import { seededRandom } from "../../test/random";
import {
  escapeHtml,
  inlineMarkdownToHtml,
  isDelimiterRow,
  isTableStart,
  markdownToHtml,
  padCells,
  splitTableRow,
  tableAlignments,
} from "./index";

const cells = (...pairs: [string, number][]) => pairs.map(([text, offset]) => ({ text, offset }));

describe("escapeHtml", () => {
  it("escapes &, <, > and the double quote once each, and leaves the apostrophe", () => {
    expect(escapeHtml(`a & <b> "c" 'd' &amp;`)).toBe(
      "a &amp; &lt;b&gt; &quot;c&quot; 'd' &amp;amp;",
    );
  });
});

describe("splitTableRow", () => {
  it.each<[string, ReturnType<typeof cells>]>([
    ["| a |  | b |", cells(["a", 2], ["", 7], ["b", 9])],
    ["|", []],
    ["| |", cells(["", 2])],
    ["", []],
    ["a|b", cells(["a", 0], ["b", 2])],
    ["| a | b", cells(["a", 2], ["b", 6])],
    ["| a |   ", cells(["a", 2])],
    ["  | x \\| y | z", cells(["x | y", 4], ["z", 13])],
    ["a \\ b | c", cells(["a \\ b", 0], ["c", 8])],
    ["|\t\u00a0 x\u3000|", cells(["x", 4])],
  ])("%j", (line, expected) => {
    expect(splitTableRow(line)).toEqual(expected);
  });
});

describe("delimiter rows, alignments and table starts", () => {
  it.each([
    ["|---|", true],
    ["-|-", true],
    [" :-: | --: |:--", true],
    ["---", false],
    ["|", false],
    ["| a |", false],
    ["| :: |", false],
    ["|-|x", false],
    ["| - - |", false],
  ])("isDelimiterRow(%j) is %s", (line, expected) => {
    expect(isDelimiterRow(line)).toBe(expected);
  });

  it("reads one alignment per cell", () => {
    expect(tableAlignments("| :-- | --: | :-: | --- |")).toEqual(["left", "right", "center", null]);
  });

  it.each<[string[], number, boolean]>([
    [["a|b", "-|-"], 0, true],
    [["x", "| a | b |", "|---|:-:|"], 1, true],
    [["a|b"], 0, false],
    [["a|b", "-|-"], 1, false],
    [["a|b", "-|-|-"], 0, false],
    [["a b", "---"], 0, false],
    [["a|b", "---"], 0, false],
  ])("isTableStart(%j, %i) is %s", (lines, index, expected) => {
    expect(isTableStart(lines, index)).toBe(expected);
  });

  it("cuts a row to the column count and pads it with empty cells at the offset", () => {
    const row = cells(["a", 1], ["b", 5], ["c", 9]);
    expect(padCells(row, 2, 12)).toEqual(cells(["a", 1], ["b", 5]));
    expect(padCells(row, 5, 12)).toEqual([...row, ...cells(["", 12], ["", 12])]);
    expect(padCells([], 0, 3)).toEqual([]);
  });
});

describe("inlineMarkdownToHtml", () => {
  it.each([
    ["", ""],
    ["plain text", "plain text"],
    [`<b onclick="x">&amp;</b>`, "&lt;b onclick=&quot;x&quot;&gt;&amp;amp;&lt;/b&gt;"],
    ["`code` and `a*b*c`", "<code>code</code> and <code>a<em>b</em>c</code>"],
    [
      "**bold** *em* _also_ ~~gone~~",
      "<strong>bold</strong> <em>em</em> <em>also</em> <del>gone</del>",
    ],
    ["snake_case_name", "snake<em>case</em>name"],
    ["**a *b* c**", "**a <em>b</em> c**"],
    ["\\*not\\*", "\\<em>not\\</em>"],
    ["***", "***"],
    ["~~~x~~", "~<del>x</del>"],
    ["[text](https://a.org)", '<a href="https://a.org">text</a>'],
    ["![alt](pic.png)", '!<a href="pic.png">alt</a>'],
    ["see https://a.org/x_y_z", "see https://a.org/x<em>y</em>z"],
    ["[[a](b)", '<a href="b">[a</a>'],
    ["[a] (b) [](c) [d]()", "[a] (b) [](c) [d]()"],
    ["[`x`](y)", '<a href="y"><code>x</code></a>'],
    ["`[a](b)`", '<code><a href="b">a</a></code>'],
    ["[**a**](b) [c](d)", '<a href="b"><strong>a</strong></a> <a href="d">c</a>'],
    // Markup of the earlier steps may span a link's text, as before.
    ["*a [b* c](d)", '<em>a <a href="d">b</em> c</a>'],
  ])("%j", (text, html) => {
    expect(inlineMarkdownToHtml(text)).toBe(html);
  });

  it.each([
    // A link's target keeps its characters: no markup ends up inside an href.
    ["[x](https://a.org/foo_bar_baz)", '<a href="https://a.org/foo_bar_baz">x</a>'],
    ["[x](a_b) and _c_", '<a href="a_b">x</a> and <em>c</em>'],
    ["[_x](a_b)", '<a href="a_b">_x</a>'],
    ["[x](a*b) *c*", '<a href="a*b">x</a> <em>c</em>'],
    ["[x](/~~a~~/`b`/**c**)", '<a href="/~~a~~/`b`/**c**">x</a>'],
    // A doubled mark that finds no partner before a link does not pair up
    // inside its target: nothing of the target is written twice.
    ["**[a](**b**)*", '**<a href="**b**">a</a>*'],
    ["~~[_](~~*~~)~", '~~<a href="~~*~~">_</a>~'],
    ["`[x](a`b)`", '<code><a href="a`b">x</a></code>'],
    // Each "&", "<", ">" and quote of a target stands once as its entity.
    ["[x](a?b=1&c=2)", '<a href="a?b=1&amp;c=2">x</a>'],
    ['[x]("onmouseover="y)', '<a href="&quot;onmouseover=&quot;y">x</a>'],
    ["[x](<b>)", '<a href="&lt;b&gt;">x</a>'],
  ])("keeps the target of %j", (text, html) => {
    expect(inlineMarkdownToHtml(text)).toBe(html);
  });

  it.each([
    ["[x](javascript:alert(1))", '<a href="#">x</a>)'],
    ["[x](JavaScript:alert)", '<a href="#">x</a>'],
    ["[x]( \tjava\nscript:alert)", '<a href="#">x</a>'],
    ["[x](\u0001javascript:alert)", '<a href="#">x</a>'],
    ["[x](vbscript:msgbox)", '<a href="#">x</a>'],
    ["[x](data:text/html,<script>)", '<a href="#">x</a>'],
    ["[x](DATA:image/png;base64,AA)", '<a href="DATA:image/png;base64,AA">x</a>'],
    ["[x](java%73cript:a)", '<a href="java%73cript:a">x</a>'],
    ["[x](notes/javascript:a)", '<a href="notes/javascript:a">x</a>'],
    ["[x](mailto:a@b.org)", '<a href="mailto:a@b.org">x</a>'],
  ])("writes a script or document scheme as # (%j)", (text, html) => {
    expect(inlineMarkdownToHtml(text)).toBe(html);
  });

  const n = 20000;
  it.each([
    ["[a](".repeat(n), "[a](".repeat(n)],
    ["[a]".repeat(n), "[a]".repeat(n)],
    ["[".repeat(n) + "](x", "[".repeat(n) + "](x"],
    ["[a](b".repeat(n) + ")", '<a href="b[a](b' + "[a](b".repeat(n - 2) + '">a</a>'],
    ["**".repeat(n) + "a", "**".repeat(n) + "a"],
    ["*a".repeat(n), "<em>a</em>a".repeat(n / 2)],
    ["`".repeat(n) + "a", "`".repeat(n) + "a"],
    ["~~a".repeat(n), "<del>a</del>a".repeat(n / 2)],
  ])("converts long runs of markup on one line (%#)", (text, html) => {
    expect(inlineMarkdownToHtml(text)).toBe(html);
  });
});

describe("inline conversion against its definition", () => {
  // The definition: escape, then each step as a replacement over the result
  // of the one before. The converter differs from it only in link targets,
  // so inputs whose targets hold a delimiter are left out here.
  const defined = (text: string) =>
    escapeHtml(text)
      .replace(/`([^`]+)`/g, "<code>$1</code>")
      .replace(/\*\*([^*]+)\*\*/g, "<strong>$1</strong>")
      .replace(/(^|[^*])\*([^*]+)\*/g, "$1<em>$2</em>")
      .replace(/_([^_]+)_/g, "<em>$1</em>")
      .replace(/~~([^~]+)~~/g, "<del>$1</del>")
      .replace(/\[([^\]]+)\]\(([^)]+)\)/g, '<a href="$2">$1</a>');

  it("gives the same HTML for random texts of markup characters", () => {
    const next = seededRandom(7);
    const alphabet = "`*_~[]()ab <&\n";
    let compared = 0;
    for (let run = 0; run < 20000; run++) {
      let text = "";
      const length = Math.floor(next() * 24);
      for (let k = 0; k < length; k++) text += alphabet[Math.floor(next() * alphabet.length)];
      if (/\]\([^)]*[`*_~]/.test(text)) continue;
      compared++;
      if (inlineMarkdownToHtml(text) !== defined(text))
        expect({ text, html: inlineMarkdownToHtml(text) }).toEqual({ text, html: defined(text) });
    }
    expect(compared).toBeGreaterThan(10000);
    // Twenty thousand conversions: a machine under load needs far longer than the default limit.
  }, 120_000);
});

describe("markdownToHtml", () => {
  const table = (...rows: string[]) => ["<table>", ...rows, "</table>"].join("\n");
  it.each([
    ["", ""],
    ["\n\n  \n", ""],
    ["Title\n---", "<p>Title ---</p>"],
    ["---", "<p>---</p>"],
    ["***", "<p>***</p>"],
    ["* * *", "<ul>\n<li><em> </em></li>\n</ul>"],
    ["a\r\nb", "<p>a b</p>"],
    ["para\n  continued", "<p>para   continued</p>"],
    ["<b>x</b>", "<p>&lt;b&gt;x&lt;/b&gt;</p>"],
    ["# Title", "<h1>Title</h1>"],
    ["###### Six *em*", "<h6>Six <em>em</em></h6>"],
    ["## Title ##  ", "<h2>Title ##  </h2>"],
    ["# ", "<h1></h1>"],
    ["#\ttab", "<h1>tab</h1>"],
    ["    # not heading", "<p>    # not heading</p>"],
    ["#nohead", "<p>#nohead</p>"],
    ["####### seven", "<p>####### seven</p>"],
    ["# a\rb", "<p># a\rb</p>"],
    ["# a\u2028b", "<p># a\u2028b</p>"],
    ["text\n# head\nmore", "<p>text</p>\n<h1>head</h1>\n<p>more</p>"],
  ])("paragraphs and headings: %j", (md, html) => {
    expect(markdownToHtml(md)).toBe(html);
  });

  it.each([
    ["- a\n  - b", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>"],
    ["1. a\n- b", "<ol>\n<li>a</li>\n</ol>\n<ul>\n<li>b</li>\n</ul>"],
    ["3) a\n10. b", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>"],
    ["- a\n\n- b", "<ul>\n<li>a</li>\n</ul>\n<ul>\n<li>b</li>\n</ul>"],
    ["- item one\n  continued", "<ul>\n<li>item one continued</li>\n</ul>"],
    ["+ a\ntext", "<ul>\n<li>a text</li>\n</ul>"],
    ["- a\n# h", "<ul>\n<li>a</li>\n</ul>\n<h1>h</h1>"],
    ["- [ ]", "<ul>\n<li>[ ]</li>\n</ul>"],
    ["- [ ] ", '<ul>\n<li><input type="checkbox" disabled> </li>\n</ul>'],
    [
      "- [x] done\n* [X] Done\n+ [ ] open\n  more",
      [
        "<ul>",
        '<li><input type="checkbox" disabled checked> done</li>',
        '<li><input type="checkbox" disabled checked> Done</li>',
        '<li><input type="checkbox" disabled> open more</li>',
        "</ul>",
      ].join("\n"),
    ],
    ["- [y] no", "<ul>\n<li>[y] no</li>\n</ul>"],
    ["- a\u2029b", "<p>- a\u2029b</p>"],
    ["-no", "<p>-no</p>"],
    ["1.no", "<p>1.no</p>"],
    ["> a\n> b\nc", "<blockquote>a b</blockquote>\n<p>c</p>"],
    [">a\n  >  b", "<blockquote>a  b</blockquote>"],
    ["> > x", "<blockquote>&gt; x</blockquote>"],
    [">\n> b\n>", "<blockquote> b </blockquote>"],
    ["> a\n\n> b", "<blockquote>a</blockquote>\n<blockquote>b</blockquote>"],
    ["- a\n> q", "<ul>\n<li>a</li>\n</ul>\n<blockquote>q</blockquote>"],
  ])("lists and quotes: %j", (md, html) => {
    expect(markdownToHtml(md)).toBe(html);
  });

  it.each([
    ["```js\n<b>\n  x\n```", "<pre><code>&lt;b&gt;\n  x</code></pre>"],
    ["````\na\n```\nb\n````", "<pre><code>a\n```\nb</code></pre>"],
    ["```\na\n\n# b", "<pre><code>a\n\n# b</code></pre>"],
    ["~~~Mermaid\nA-->B\n~~~", '<pre class="mermaid">A--&gt;B</pre>'],
    ["```mermaid more words\nx\n```", '<pre class="mermaid">x</pre>'],
    ["```mermaidx\nx\n```", "<pre><code>x</code></pre>"],
    ["  ~~~~ \nx\n ~~~ \n~~~~~  \nafter", "<pre><code>x\n ~~~ </code></pre>\n<p>after</p>"],
    ["~~~\nx\n```\n~~~", "<pre><code>x\n```</code></pre>"],
    ["```\n```", "<pre><code></code></pre>"],
    ["- a\n```\nb\n```", "<ul>\n<li>a</li>\n</ul>\n<pre><code>b</code></pre>"],
    ["``not a fence``", "<p>`<code>not a fence</code>`</p>"],
  ])("fences: %j", (md, html) => {
    expect(markdownToHtml(md)).toBe(html);
  });

  it.each([
    ["a|b\n-|-", table("<thead>", "<tr>", "<th>a</th>", "<th>b</th>", "</tr>", "</thead>")],
    [
      "| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 | 3 | 4 |\n| x \\| y |\nafter | z\n\nnext",
      table(
        "<thead>",
        "<tr>",
        '<th style="text-align:left">a</th>',
        '<th style="text-align:center">b</th>',
        '<th style="text-align:right">c</th>',
        "</tr>",
        "</thead>",
        "<tbody>",
        "<tr>",
        '<td style="text-align:left">1</td>',
        '<td style="text-align:center">2</td>',
        '<td style="text-align:right">3</td>',
        "</tr>",
        "<tr>",
        '<td style="text-align:left">x | y</td>',
        '<td style="text-align:center"></td>',
        '<td style="text-align:right"></td>',
        "</tr>",
        "<tr>",
        '<td style="text-align:left">after</td>',
        '<td style="text-align:center">z</td>',
        '<td style="text-align:right"></td>',
        "</tr>",
        "</tbody>",
      ) + "\n<p>next</p>",
    ],
    [
      "text\n| *a* | [l](u_v) |\n|---|---|",
      "<p>text</p>\n" +
        table(
          "<thead>",
          "<tr>",
          "<th><em>a</em></th>",
          '<th><a href="u_v">l</a></th>',
          "</tr>",
          "</thead>",
        ),
    ],
    ["a|b\n-|-|-", "<p>a|b -|-|-</p>"],
    [
      "a \\ b|c\n-|-\n\\x|",
      table(
        "<thead>",
        "<tr>",
        "<th>a \\ b</th>",
        "<th>c</th>",
        "</tr>",
        "</thead>",
        "<tbody>",
        "<tr>",
        "<td>\\x</td>",
        "<td></td>",
        "</tr>",
        "</tbody>",
      ),
    ],
  ])("tables: %j", (md, html) => {
    expect(markdownToHtml(md)).toBe(html);
  });

  it("converts a link target once and safely inside blocks", () => {
    expect(markdownToHtml("# [x](https://a.org/foo_bar_baz)\n- [y](javascript:z)")).toBe(
      [
        '<h1><a href="https://a.org/foo_bar_baz">x</a></h1>',
        "<ul>",
        '<li><a href="#">y</a></li>',
        "</ul>",
      ].join("\n"),
    );
  });

  it.each([
    ["deep quotes", ">".repeat(50000) + " x", `<blockquote>${"&gt;".repeat(49999)} x</blockquote>`],
    [
      "many pipes",
      "|".repeat(50000) + "\n" + "|-".repeat(10),
      `<p>${"|".repeat(50000)} ${"|-".repeat(10)}</p>`,
    ],
    ["a long table", "a|b\n-|-\n" + "x|y\n".repeat(20000), null],
    [
      "nested lists",
      Array.from({ length: 6000 }, (_, k) => " ".repeat(k % 600) + "- i").join("\n"),
      null,
    ],
    ["blank headings", "#" + " ".repeat(50000) + "a\rb", `<p>#${" ".repeat(50000)}a\rb</p>`],
  ])("converts pathological input: %s", (_, md, html) => {
    const out = markdownToHtml(md);
    if (html !== null) expect(out).toBe(html);
    else expect(out.split("\n").length).toBeGreaterThan(5000);
  });
});

const ALPHABET = [
  ..."#>-*+_~`[]()|:!\\ \t\n\n\n.1aZ<>&\"'=/",
  "](",
  "javascript:",
  " data:text/html,",
  "```",
  "- [ ] ",
  "|-|",
  "<script>",
  " onclick=",
  "\r",
  "\u2028",
];

// Every element and attribute the converter writes, and nothing else.
const ALLOWED: Record<string, Record<string, RegExp>> = {
  P: {},
  H1: {},
  H2: {},
  H3: {},
  H4: {},
  H5: {},
  H6: {},
  BLOCKQUOTE: {},
  UL: {},
  OL: {},
  LI: {},
  INPUT: { type: /^checkbox$/, disabled: /^$/, checked: /^$/ },
  PRE: { class: /^mermaid$/ },
  CODE: {},
  TABLE: {},
  THEAD: {},
  TBODY: {},
  TR: {},
  TH: { style: /^text-align:(left|right|center)$/ },
  TD: { style: /^text-align:(left|right|center)$/ },
  STRONG: {},
  EM: {},
  DEL: {},
  A: { href: /^(?![\s\u0000-\u001f]*(javascript|vbscript|data):)/i },
};

describe("the converter's output, whatever the input", () => {
  it("holds only the converter's own elements and attributes, and no script link", () => {
    const next = seededRandom(20240611);
    const parser = new DOMParser();
    for (let run = 0; run < 3000; run++) {
      let md = "";
      const length = Math.floor(next() * 60);
      for (let k = 0; k < length; k++) md += ALPHABET[Math.floor(next() * ALPHABET.length)];
      const html = markdownToHtml(md);
      const body = parser.parseFromString(`<body>${html}</body>`, "text/html").body;
      for (const element of Array.from(body.querySelectorAll("*"))) {
        const allowed = ALLOWED[element.tagName];
        if (!allowed) throw new Error(`<${element.tagName}> from ${JSON.stringify(md)}`);
        for (const { name, value } of Array.from(element.attributes)) {
          if (!allowed[name]?.test(value))
            throw new Error(`${element.tagName} ${name}="${value}" from ${JSON.stringify(md)}`);
        }
      }
    }
    // Three thousand conversions and parses: generous room for a loaded machine.
  }, 120_000);
});
