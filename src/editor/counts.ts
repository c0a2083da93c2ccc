// The word and line counts of the document, kept in the editor's state. A
// change recounts only the words it touched: the changed ranges widened to
// the whitespace around them, counted before and after. So typing costs the
// same in a long note as in a short one.
import { StateField, type ChangeSet, type Text } from "@codemirror/state";

export interface DocumentCounts {
  /** Runs of non-whitespace characters. */
  words: number;
  /** Lines as the editor shows them; an empty document has none. */
  lines: number;
}

const word = /\S+/g;
const space = /\s/;

/** The words of a whole text. */
export function countWords(text: string): number {
  return text.match(word)?.length ?? 0;
}

const linesOf = (doc: Text) => (doc.length === 0 ? 0 : doc.lines);

// A line break is whitespace, so a word never reaches past its line.
function wordStart(doc: Text, pos: number): number {
  const line = doc.lineAt(pos);
  let i = pos - line.from;
  while (i > 0 && !space.test(line.text[i - 1]!)) i--;
  return line.from + i;
}

function wordEnd(doc: Text, pos: number): number {
  const line = doc.lineAt(pos);
  let i = pos - line.from;
  while (i < line.length && !space.test(line.text[i]!)) i++;
  return line.from + i;
}

/**
 * The word count after `changes` turned `before` into `after`. Each changed
 * range is widened to whole words (overlapping ones merged); outside those
 * stretches nothing changed, so the difference of their counts is the
 * difference of the whole texts'.
 */
export function wordsAfter(words: number, before: Text, after: Text, changes: ChangeSet): number {
  let delta = 0;
  let open: { fromA: number; toA: number; fromB: number; toB: number } | null = null;
  const close = () => {
    if (!open) return;
    delta +=
      countWords(after.sliceString(open.fromB, open.toB)) -
      countWords(before.sliceString(open.fromA, open.toA));
  };
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const start = wordStart(before, fromA);
    const end = wordEnd(before, toA);
    const range = {
      fromA: start,
      toA: end,
      fromB: fromB - (fromA - start),
      toB: toB + (end - toA),
    };
    if (open && range.fromA <= open.toA) {
      open.toA = range.toA;
      open.toB = range.toB;
    } else {
      close();
      open = range;
    }
  });
  close();
  return words + delta;
}

/** The counts of the editor's document, updated with every change. */
export const documentCounts = StateField.define<DocumentCounts>({
  create: (state) => ({ words: countWords(state.doc.sliceString(0)), lines: linesOf(state.doc) }),
  update(counts, tr) {
    if (!tr.docChanged) return counts;
    return {
      words: wordsAfter(counts.words, tr.startState.doc, tr.newDoc, tr.changes),
      lines: linesOf(tr.newDoc),
    };
  },
});
