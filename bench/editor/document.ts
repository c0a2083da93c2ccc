// Deterministic Markdown documents of an exact size and line count: headings,
// paragraphs, lists, code fences and tables in a repeating but varied order.
// The same arguments always give the same text, so runs compare like with like.
import { seededRandom } from "../../src/test/random";

/** A document's text and the numbers it was made to. */
export interface GeneratedDocument {
  text: string;
  bytes: number;
  lines: number;
}

// Lines whose text is fixed by the block they belong to, and lines filled with
// words to a width chosen afterwards so that the whole text has `bytes` bytes.
type Line =
  | { kind: "fixed"; text: string }
  | { kind: "prose"; prefix: string }
  | { kind: "code"; prefix: string };

const WORDS = (
  "the note keeps a plain file on disk and every change is written back when saved " +
  "folders hold notes side by side while links join them into one body of writing " +
  "headings give structure lists gather steps tables line up values code shows commands " +
  "morning evening draft review outline summary question answer reason detail example"
).split(" ");

const IDENTIFIERS = (
  "const let value index count items result total name path text line width height " +
  "open close read write parse render update return push slice join split map filter"
).split(" ");

function blocks(next: () => number, section: number): Line[][] {
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)]!;
  const count = (low: number, high: number) => low + Math.floor(next() * (high - low + 1));
  const blank: Line = { kind: "fixed", text: "" };
  const heading: Line[] = [
    { kind: "fixed", text: `## Section ${section}: ${pick(WORDS)} ${pick(WORDS)}` },
    blank,
  ];
  const paragraph: Line[] = [
    ...Array.from({ length: count(2, 5) }, (): Line => ({ kind: "prose", prefix: "" })),
    blank,
  ];
  const ordered = next() < 0.5;
  const list: Line[] = [
    ...Array.from({ length: count(3, 6) }, (_, i): Line => ({
      kind: "prose",
      prefix: ordered ? `${i + 1}. ` : "- ",
    })),
    blank,
  ];
  const fence: Line[] = [
    { kind: "fixed", text: "```ts" },
    ...Array.from({ length: count(3, 6) }, (): Line => ({ kind: "code", prefix: "  " })),
    { kind: "fixed", text: "```" },
    blank,
  ];
  const row = () =>
    `| ${pick(WORDS).padEnd(10)} | ${String(count(1, 9999)).padStart(6)} | ${pick(WORDS).padEnd(10)} |`;
  const table: Line[] = [
    { kind: "fixed", text: "| Name       | Amount | Note       |" },
    { kind: "fixed", text: "| ---------- | -----: | ---------- |" },
    ...Array.from({ length: count(2, 4) }, (): Line => ({ kind: "fixed", text: row() })),
    blank,
  ];
  const body = [paragraph, list, paragraph, fence, table].filter(() => next() < 0.8);
  return [heading, paragraph, ...body];
}

// Words (or identifiers) filling exactly `width` characters, never ending in a space.
function fill(next: () => number, words: readonly string[], width: number): string {
  let text = "";
  while (text.length < width) {
    text += (text ? " " : "") + words[Math.floor(next() * words.length)]!;
  }
  text = text.slice(0, width);
  return text.endsWith(" ") ? `${text.slice(0, -1)}.` : text;
}

/**
 * A Markdown document of exactly `lines` lines, each ending in a line feed,
 * and exactly `bytes` bytes (ASCII only, so bytes and characters agree).
 * Throws when the size leaves no room for the structure.
 */
export function markdownDocument(bytes: number, lines: number, seed = 1): GeneratedDocument {
  const next = seededRandom(seed);
  const skeleton: Line[] = [];
  for (let section = 1; skeleton.length < lines; section++) {
    for (const block of blocks(next, section)) {
      if (skeleton.length + block.length <= lines) skeleton.push(...block);
      else while (skeleton.length < lines) skeleton.push({ kind: "prose", prefix: "" });
    }
  }
  const free = skeleton.filter((line) => line.kind !== "fixed");
  const fixedBytes = skeleton.reduce(
    (sum, line) => sum + 1 + (line.kind === "fixed" ? line.text.length : line.prefix.length),
    0,
  );
  let budget = bytes - fixedBytes;
  if (budget < free.length) throw new Error(`${bytes} bytes are too few for ${lines} lines`);
  let freeLeft = free.length;
  const text = skeleton
    .map((line) => {
      if (line.kind === "fixed") return line.text;
      // Widths vary around the even share of what is left; the last free line
      // takes the remainder so the total comes out exact.
      const share = budget / freeLeft;
      const width =
        freeLeft === 1
          ? budget
          : Math.max(
              1,
              Math.min(budget - (freeLeft - 1), Math.round(share * (0.6 + 0.8 * next()))),
            );
      budget -= width;
      freeLeft -= 1;
      return line.prefix + fill(next, line.kind === "code" ? IDENTIFIERS : WORDS, width);
    })
    .map((line) => `${line}\n`)
    .join("");
  return { text, bytes: text.length, lines };
}
