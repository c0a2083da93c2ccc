// The Markdown parser after an edit: it must give the tree a fresh parse
// gives, and build anew only the part near the edit. The second holds the
// change applied to the parser's reuse of earlier blocks (patches/): without
// it, every block before an edit was taken one by one and the tree above them
// rebuilt, so each key press cost in proportion to the note's length. The
// last ones hold the other change there, reuse up to the last piece of a
// long paragraph before an edit: without it, the whole paragraph was read
// again.
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import {
  Language,
  ParseContext,
  defineLanguageFacet,
  ensureSyntaxTree,
  syntaxTree,
} from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import {
  type Input,
  Parser,
  type PartialParse,
  Tree,
  TreeFragment,
  type TreeFragment as Fragment,
} from "@lezer/common";
import { describe, expect, test, vi } from "vitest";
import { markdownDocument } from "../test/fixtures/markdownDocument";
import { markedUpNote } from "../test/fixtures/markedUpNote";
import { seededRandom } from "../test/random";
import { markdownExtension } from "./extensions";
import { LONGEST_UNCUT_PARAGRAPH, plainLongParagraphs } from "./longParagraphs";

function treeOf(state: EditorState): Tree {
  // No time limit: a loaded machine only makes the parse take longer.
  const tree = ensureSyntaxTree(state, state.doc.length, Infinity);
  if (!tree) throw new Error("the note was not parsed");
  return tree;
}

/** Every named node with its place, mounted trees (inline HTML) included. */
function shape(tree: Tree): string {
  const out: string[] = [];
  tree.iterate({ enter: (n) => void out.push(`${n.name}@${n.from}-${n.to}`) });
  return out.join(" ");
}

/** The tree objects (not buffers) a tree is made of. */
function subtrees(tree: Tree, into = new Set<Tree>()): Set<Tree> {
  into.add(tree);
  for (const child of tree.children) if (child instanceof Tree) subtrees(child, into);
  return into;
}

// These tests wait for nothing and count what they hold; their time is a
// fixed amount of work, which a loaded machine spreads over any number of
// seconds. So they have no time limit.
describe("parsing after an edit", { timeout: 0 }, () => {
  test("gives the tree a fresh parse gives, over a random walk of edits", () => {
    const random = seededRandom(11);
    const inserts = [
      "x",
      " ",
      "\n",
      "\n\n",
      "# ",
      "- [ ] ",
      "> ",
      "**",
      "`",
      "|",
      "```\n",
      "<div>\n",
      "| a | b |\n|---|---|\n| 1 | 2 |\n",
      "\n```mermaid\nflowchart LR\n  a --> b\n```\n",
      "===\n",
    ];
    let state = EditorState.create({ doc: markedUpNote(30_000, 3), extensions: markdownExtension });
    treeOf(state);
    let typingAt = state.doc.length >> 1;
    for (let step = 0; step < 300; step++) {
      const length = state.doc.length;
      let from: number, to: number, insert: string;
      if (random() < 0.5) {
        // Typing at one place, as most edits are.
        from = to = Math.min(typingAt, length);
        insert = "a";
      } else {
        from = Math.floor(random() * length);
        to = Math.min(length, from + (random() < 0.5 ? 0 : Math.floor(random() * 80)));
        insert = random() < 0.3 ? "" : inserts[Math.floor(random() * inserts.length)]!;
      }
      typingAt = from + insert.length;
      state = state.update({ changes: { from, to, insert } }).state;
      const fresh = EditorState.create({ doc: state.doc, extensions: markdownExtension });
      expect(shape(treeOf(state)), `step ${step}`).toBe(shape(treeOf(fresh)));
    }
  });

  // The parser works to a time limit at each change and finishes later. On
  // a loaded machine it stops early, and the rest of the tree is then built
  // by a later pass that cannot reuse what the edit left: hundreds of nodes,
  // for a reason that is not the key press. With the clock held still during
  // a change, the parse finishes as it does on an idle machine, at any load.
  function typed(state: EditorState, at: number): EditorState {
    const clock = vi.spyOn(Date, "now").mockReturnValue(Date.now());
    try {
      return state.update({ changes: { from: at, insert: "a" } }).state;
    } finally {
      clock.mockRestore();
    }
  }

  test("builds anew only the part near a key press in a 20,000-line note", () => {
    const text = markdownDocument(1 << 20, 20_000).text;
    let state = EditorState.create({ doc: text, extensions: markdownExtension });
    const at = text.indexOf("\nthe ", text.length >> 1) + 3;
    for (let key = 0; key < 6; key++) {
      const before = subtrees(treeOf(state));
      state = typed(state, at + key);
      const rebuilt = [...subtrees(treeOf(state))].filter((t) => !before.has(t));
      // Once the tree has been through a few edits, a key press rebuilds a
      // few nodes per level near it (about 25 here); taking every block
      // before it one by one rebuilt about 900 of the tree's 13,500.
      if (key >= 2) expect(rebuilt.length).toBeLessThan(60);
    }
  });
});

// The editor's parser.
const parser = markdown({ base: markdownLanguage, extensions: [plainLongParagraphs] }).language
  .parser;

/**
 * A text as the editor gives it to the parser (a line, or a line break, at a
 * time), counting the characters the parser reads.
 */
class CountedInput implements Input {
  static read = 0;
  readonly lineChunks = true;
  constructor(private readonly text: string) {}
  get length() {
    return this.text.length;
  }
  chunk(from: number): string {
    const end = this.text.charCodeAt(from) === 10 ? from + 1 : this.text.indexOf("\n", from);
    return this.count(this.text.slice(from, end < 0 ? this.text.length : end));
  }
  read(from: number, to: number): string {
    return this.count(this.text.slice(from, to));
  }
  private count(text: string): string {
    CountedInput.read += text.length;
    return text;
  }
}

interface Parsed {
  text: string;
  tree: Tree;
  fragments: readonly TreeFragment[];
}

/**
 * Parses as the editor does: reusing what the fragments hold, up to `upto`
 * (the parse then stops after the block there, and what it leaves is open at
 * its end) or to the end.
 */
function parse(text: string, fragments: readonly TreeFragment[], upto = text.length): Parsed {
  const parse = parser.startParse(new CountedInput(text), fragments);
  const stopped = upto < text.length;
  if (stopped) parse.stopAt(upto);
  let tree: Tree | null;
  while (!(tree = parse.advance()));
  return { text, tree, fragments: TreeFragment.addTree(tree, fragments, stopped) };
}

/** The text and reusable fragments after replacing from..to with `insert`. */
function edited(parsed: Parsed, from: number, to: number, insert: string) {
  const text = parsed.text.slice(0, from) + insert + parsed.text.slice(to);
  const changes = [{ fromA: from, toA: to, fromB: from, toB: from + insert.length }];
  return { text, fragments: TreeFragment.applyChanges(parsed.fragments, changes) };
}

/** A log pasted as one paragraph: lines of varied length and start. */
function loggedParagraph(bytes: number): string {
  const random = seededRandom(5);
  const starts = ["2026-12-18 07:12:05", "[INFO]", "worker", "Request", "(retry)", "| queue"];
  let text = "# Log\n\n";
  for (let i = 0; text.length < bytes; i++) {
    const start = starts[Math.floor(random() * starts.length)]!;
    text += `${start} handled request ${i} in ${Math.floor(random() * 900)} ms, **ok** ${"x".repeat(Math.floor(random() * 40))}\n`;
  }
  return text;
}

describe("parsing after an edit in a long paragraph", { timeout: 0 }, () => {
  const text = loggedParagraph(1 << 20);
  const lineStart = (at: number) => text.lastIndexOf("\n", at - 1) + 1;
  const middle = lineStart(text.length >> 1);

  test.each([
    ["at the start", text.indexOf("\n\n") + 5, "z"],
    ["in the middle", middle + 10, "z"],
    ["as a new line", middle - 1, "\nA new line"],
    ["at the end", text.length - 3, "z"],
  ])("reads about a piece and the lines shown, %s", (_, at, insert) => {
    // The tree the editor keeps: it ends where the parse was told to stop.
    const before = parse(text, [], text.length - 1);
    const after = edited(before, at, at, insert);
    // The parse goes on to the end of the lines shown, here 200 past the edit.
    let shown = at;
    for (let line = 0; line < 200 && shown < after.text.length; line++)
      shown = after.text.indexOf("\n", shown) + 1 || after.text.length;
    CountedInput.read = 0;
    const near = parse(after.text, after.fragments, shown);
    // The piece holding the edit, the lines shown and the piece the parse
    // stops in. Reading the paragraph again from its start, and scanning back
    // over it for a blank line, read 1 to 2.3 million here.
    expect(CountedInput.read).toBeLessThan(2 * LONGEST_UNCUT_PARAGRAPH + (shown - at));
    expect(shape(parse(after.text, near.fragments).tree)).toBe(shape(parse(after.text, []).tree));
  });

  test("gives the tree a fresh parse gives, over a random walk of edits", () => {
    const random = seededRandom(3);
    const inserts = [
      "x",
      "\n",
      "\n\n",
      "|",
      "[a]: /b\n",
      "[x] ",
      "2. ",
      "> ",
      "- ",
      "===\n",
      "    ",
      "`",
      "word ",
    ];
    let parsed = parse(loggedParagraph(60_000), []);
    let pieces: number[] = [];
    for (let step = 0; step < 200; step++) {
      const length = parsed.text.length;
      // Half the edits near where a piece starts, where it may end the piece
      // before (a "|" or "2. " there makes the line go on with it).
      const from =
        random() < 0.5 && pieces.length
          ? Math.min(
              length,
              pieces[Math.floor(random() * pieces.length)]! + Math.floor(random() * 30),
            )
          : Math.floor(random() * length);
      const to = Math.min(length, from + (random() < 0.7 ? 0 : Math.floor(random() * 300)));
      const insert = random() < 0.2 ? "" : inserts[Math.floor(random() * inserts.length)]!;
      const next = edited(parsed, from, to, insert);
      // Like the editor: at times only the part near the edit is parsed.
      const upto = random() < 0.5 ? next.text.length : Math.min(next.text.length, from + 2000);
      parsed = parse(next.text, next.fragments, upto);
      const whole = parse(next.text, parsed.fragments);
      expect(shape(whole.tree), `step ${step}`).toBe(shape(parse(next.text, []).tree));
      if (random() < 0.5) parsed = whole;
      pieces = [];
      whole.tree.iterate({ enter: (n) => void (n.name === "Paragraph" && pieces.push(n.from)) });
    }
  });
});

/**
 * The editor's parser, reading through an input that counts the characters
 * read, and keeping the last editor parse context it ran in (whose viewport
 * a test sets, as the editor's view does).
 */
class CountingParser extends Parser {
  read = 0;
  context: ParseContext | null = null;
  createParse(
    input: Input,
    fragments: readonly Fragment[],
    ranges: readonly { from: number; to: number }[],
  ): PartialParse {
    this.context = ParseContext.get();
    const count = (text: string) => ((this.read += text.length), text);
    const counted: Input = {
      get length() {
        return input.length;
      },
      lineChunks: input.lineChunks,
      chunk: (from) => count(input.chunk(from)),
      read: (from, to) => count(input.read(from, to)),
    };
    return parser.createParse(counted, fragments, ranges);
  }
}

/** Every named node overlapping from..to, with its place. */
function shapeIn(tree: Tree, from: number, to: number): string {
  const out: string[] = [];
  tree.iterate({ from, to, enter: (n) => void out.push(`${n.name}@${n.from}-${n.to}`) });
  return out.join(" ");
}

// A key press runs the parser for at most 20 ms, up to the end of the lines
// shown. When the tree ends well before them (the view was moved far into a
// long note the background parse has not reached), getting there means
// parsing all the text between, which the background parse does in slices of
// idle time; the key press took its whole 20 ms each time. It now keeps the
// tree as it was, or parses only up to its end, when the way is long.
describe("typing where the parse has not reached", { timeout: 0 }, () => {
  const paragraph =
    "Some prose of a long note, with **bold words**, <kbd>keys</kbd> and a [link](https://example.com) in it.\n\n";
  const text = "# Long\n\n" + paragraph.repeat(Math.floor((4 << 20) / paragraph.length));
  const middle = text.indexOf("\n\n", text.length >> 1) + 2;
  const shown = { from: middle - 1000, to: middle + 3000 };

  // The state's tree, parsed on to the lines shown, is what a fresh parse of
  // its text gives over each of `spans`.
  function expectFreshOver(state: EditorState, extension: Language, spans: [number, number][]) {
    const tree = ensureSyntaxTree(state, shown.to, Infinity)!;
    const fresh = ensureSyntaxTree(
      EditorState.create({ doc: state.doc, extensions: extension }),
      shown.to,
      Infinity,
    )!;
    for (const [from, to] of spans) expect(shapeIn(tree, from, to)).toBe(shapeIn(fresh, from, to));
  }

  test.each([
    ["the tree ends far before the lines shown", 1 << 20, false, middle + 3],
    ["the tree reaches into the lines shown", middle + 500, true, middle + 3],
    // A change whose parse ran out of time leaves such a short way.
    ["the tree ends a little before the lines shown", middle - 20_000, true, middle + 3],
    ["the key press is in the tree, the lines shown far after it", 1 << 20, false, 5003],
  ])("a key press reads only what is near it: %s", (_, parsedTo, covers, at) => {
    const counting = new CountingParser();
    const extension = new Language(defineLanguageFacet(), counting, [], "markdown");
    // The clock held still: the parse does what an idle machine does.
    const clock = vi.spyOn(Date, "now").mockReturnValue(Date.now());
    try {
      let state = EditorState.create({ doc: text, extensions: extension });
      // The background parse got this far, then the view moved to the middle.
      ensureSyntaxTree(state, parsedTo, Infinity);
      counting.context!.viewport = shown;
      counting.read = 0;
      state = state.update({ changes: { from: at, insert: "a" } }).state;
      // Parsing on to the lines shown read about a million characters in the
      // first and last cases; now none, and about 2,000 in the last one. In
      // the others, the parse reads the lines shown (about 9,000) and the
      // way to them (its inline HTML read again by the nested parser).
      expect(counting.read).toBeLessThan(20_000 + 3 * Math.max(0, shown.from - parsedTo));
      // Where the tree reached the lines shown, it still covers them; else
      // it still reaches as far as it did.
      expect(syntaxTree(state).length >= shown.to).toBe(covers);
      expect(syntaxTree(state).length).toBeGreaterThanOrEqual(parsedTo);
      // The background parse then gives what a fresh parse gives there.
      expectFreshOver(state, extension, [[shown.from, shown.to]]);
    } finally {
      clock.mockRestore();
    }
  });

  // The text before the lines shown is then the background parse's, which
  // works in slices between key presses: a key press that threw away what an
  // unfinished slice had parsed kept the lines shown unparsed for as long as
  // the typing went on.
  test("a key press keeps what the background parse had done", () => {
    const counting = new CountingParser();
    const extension = new Language(defineLanguageFacet(), counting, [], "markdown");
    let now = Date.now();
    const clock = vi.spyOn(Date, "now").mockImplementation(() => now);
    try {
      let state = EditorState.create({ doc: text, extensions: extension });
      ensureSyntaxTree(state, 1 << 20, Infinity);
      counting.context!.viewport = shown;
      // A slice of the background parse toward the lines shown: the parse
      // looks at the clock after each block, here a millisecond later each
      // time, so it stops unfinished after 500 blocks.
      clock.mockImplementation(() => now++);
      expect(ensureSyntaxTree(state, shown.to, 500)).toBeNull();
      clock.mockImplementation(() => now);
      counting.read = 0;
      state = state.update({ changes: { from: middle + 3, insert: "a" } }).state;
      expect(counting.read).toBeLessThan(20_000);
      // About 500 paragraphs of 106 characters past where the tree ended.
      expect(syntaxTree(state).length).toBeGreaterThan((1 << 20) + 50_000);
      // Finished, the parse gives what a fresh parse gives over the part the
      // slice had done (its inline HTML included) and the lines shown.
      expectFreshOver(state, extension, [
        [1 << 20, (1 << 20) + 60_000],
        [shown.from, shown.to],
      ]);
    } finally {
      clock.mockRestore();
    }
  });
});
