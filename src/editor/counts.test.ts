import { ChangeSet, EditorState, Text } from "@codemirror/state";
import { describe, expect, test } from "vitest";
import { seededRandom } from "../test/random";
import { countWords, documentCounts, wordsAfter } from "./counts";

const stateOf = (doc: string) => EditorState.create({ doc, extensions: documentCounts });

/** The counts of the whole text, computed afresh. */
const wholeCount = (text: string) => ({
  words: countWords(text),
  lines: text === "" ? 0 : text.split("\n").length,
});

describe("counts of a document", () => {
  test.each([
    ["", 0, 0],
    ["   \n\t ", 0, 2],
    ["a", 1, 1],
    ["a\n", 1, 2],
    ["a\r\nb", 2, 2],
    ["  two   words  ", 2, 1],
    ["one\n\ntwo three\r\n", 3, 4],
    // The editor breaks a line at a lone CR too, and counts lines as it shows them.
    ["lone\rcarriage", 2, 2],
    ["non\u00a0breaking\u2003space", 3, 1],
  ])("%j has %i words and %i lines", (text, words, lines) => {
    expect(stateOf(text).field(documentCounts)).toEqual({ words, lines });
  });
});

describe("counts kept from the changed ranges", () => {
  const pieces = ["a", "word", " ", "  ", "\n", "\t", "x y", "\u00a0", "é", "😀", "\n\n", ""];

  // One transaction of one to three changes, apart or side by side.
  function randomChanges(next: () => number, length: number): ChangeSet {
    const count = 1 + Math.floor(next() * 3);
    const cuts = Array.from({ length: count * 2 }, () => Math.floor(next() * (length + 1))).sort(
      (a, b) => a - b,
    );
    const specs = [];
    for (let i = 0; i < count; i++) {
      const insert = Array.from(
        { length: Math.floor(next() * 3) },
        () => pieces[Math.floor(next() * pieces.length)],
      ).join("");
      specs.push({ from: cuts[2 * i]!, to: cuts[2 * i + 1]!, insert });
    }
    return ChangeSet.of(specs, length);
  }

  test.each([
    { name: "prose", start: "one two three\nfour five\n\nsix", seed: 1 },
    { name: "an empty note", start: "", seed: 2 },
    { name: "blank lines and tabs", start: "\n\t\n  \n", seed: 3 },
    { name: "one long word", start: "x".repeat(200), seed: 4 },
    { name: "mixed scripts", start: "été 😀 naïve\u00a0café\n日本語 text", seed: 5 },
  ])("the count stays exact after 300 random edits: $name", ({ start, seed }) => {
    const next = seededRandom(seed);
    let state = stateOf(start);
    for (let i = 0; i < 300; i++) {
      state = state.update({ changes: randomChanges(next, state.doc.length) }).state;
      const text = state.doc.toString();
      expect(state.field(documentCounts), JSON.stringify(text)).toEqual(wholeCount(text));
    }
  });

  test.each([
    { name: "typing inside a word", before: "ab", change: { from: 1, insert: "x" }, words: 1 },
    { name: "a space splitting a word", before: "ab", change: { from: 1, insert: " " }, words: 2 },
    {
      name: "deleting the space between words",
      before: "a b",
      change: { from: 1, to: 2 },
      words: 1,
    },
    { name: "a line break joining", before: "a\nb", change: { from: 1, to: 2 }, words: 1 },
    {
      name: "two edits in one word",
      before: "abc d",
      change: [
        { from: 0, insert: " " },
        { from: 2, insert: " " },
      ],
      words: 3,
    },
  ])("$name", ({ before, change, words }) => {
    const doc = Text.of(before.split("\n"));
    const changes = ChangeSet.of(change, doc.length);
    expect(wordsAfter(countWords(before), doc, changes.apply(doc), changes)).toBe(words);
  });
});
