// A deterministic Markdown note of an exact size for the converter's
// benchmark: headings, paragraphs with inline marks and links, bullet, task
// and ordered lists, quotes, tables, code fences and diagram blocks. The same
// arguments always give the same text.
import { seededRandom } from "../../src/test/random";

const WORDS = (
  "the note keeps a plain file on disk and every change is written back when saved " +
  "folders hold notes side by side while links join them into one body of writing " +
  "morning evening draft review outline summary question answer reason detail example"
).split(" ");

/** A note of exactly `bytes` characters (ASCII), ending in a line feed. */
export function markedUpNote(bytes: number, seed = 7): string {
  const next = seededRandom(seed);
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)]!;
  const words = (n: number) => Array.from({ length: n }, () => pick(WORDS)).join(" ");
  // About one word in seven carries a mark, a link or an underscore.
  const marked = () => {
    const w = pick(WORDS);
    if (next() > 0.15) return w;
    return pick([
      `**${w}**`,
      `*${w}*`,
      `\`${w}\``,
      `~~${w}~~`,
      `[${w}](https://example.org/${w}_notes/${pick(WORDS)})`,
      `${w}_and_${pick(WORDS)}`,
    ]);
  };
  const sentence = () =>
    Array.from({ length: 8 + Math.floor(next() * 12) }, () => marked()).join(" ") + ".";
  const blocks = [
    () => `## ${words(3)}\n`,
    () => `${sentence()} ${sentence()}\n${sentence()}\n`,
    () => Array.from({ length: 4 }, () => `- ${sentence()}\n`).join(""),
    () => Array.from({ length: 3 }, (_, i) => `- [${i % 2 ? "x" : " "}] ${sentence()}\n`).join(""),
    () => Array.from({ length: 3 }, (_, i) => `${i + 1}. ${sentence()}\n`).join(""),
    () => `> ${sentence()}\n> ${sentence()}\n`,
    () =>
      "| Name | Amount | Note |\n| :--- | -----: | :--: |\n" +
      Array.from(
        { length: 4 },
        () => `| ${marked()} | ${Math.floor(next() * 9999)} | ${marked()} |\n`,
      ).join(""),
    () => '```ts\nconst value = items.map((item) => item * 2);\nreturn value.join("<br>");\n```\n',
    () => "```mermaid\nflowchart LR\n  A[Draft] --> B{Review}\n  B --> C[Done]\n```\n",
  ];
  const parts: string[] = [];
  let length = 0;
  while (length < bytes) {
    const block = pick(blocks)() + "\n";
    parts.push(block);
    length += block.length;
  }
  const text = parts.join("").slice(0, bytes - 1);
  return `${text}\n`;
}
