// The converter's measurement, shared by its benchmark in Node and in the
// real program's web view (bundled into both): the converter on a 1 MB note
// against a linear pass over the same text (one split at line feeds and one
// join).
//
// How it is timed, and why:
// - Both sides are warmed up for a while, not a few runs: the engines keep
//   compiling hot code in stages, and in the web view the linear pass still
//   sped up by a quarter after three warm-up runs.
// - Every round times the converter and then the linear pass, always in that
//   order. Each side's run then always follows the same work: when the order
//   took turns, the linear pass after itself was a fifth slower than after the
//   converter (the collector's state), and the median fell between the two.
// - A sample is the mean of several runs (about 200 ms of work), so that the
//   page's clock, which counts whole milliseconds, and the collector's pauses
//   weigh little on it.

import { markdownToHtml } from "../../src/render/markdown";
import { markedUpNote } from "../../src/test/fixtures/markedUpNote";

export interface Sample {
  median: number;
  min: number;
  max: number;
}

export interface ConverterTimes {
  lines: number;
  converter: Sample;
  linear: Sample;
}

const CONVERSIONS_PER_SAMPLE = 6;
const LINEAR_PASSES_PER_SAMPLE = 80;
const WARM_UP_MS = 1500;

function sample(values: number[]): Sample {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1]!, min: sorted[0]!, max: sorted[sorted.length - 1]! };
}

/** The mean time of `times` runs of `run`, in milliseconds. */
function time(run: () => void, times: number): number {
  const start = performance.now();
  for (let i = 0; i < times; i++) run();
  return (performance.now() - start) / times;
}

export function measureConverter(rounds: number): ConverterTimes {
  const note = markedUpNote(1024 * 1024);
  const convert = () => {
    if (markdownToHtml(note).length === 0) throw new Error("empty result");
  };
  const linear = () => {
    if (note.split("\n").join("\n").length !== note.length) throw new Error("lost text");
  };
  const warmUntil = performance.now() + WARM_UP_MS;
  while (performance.now() < warmUntil) (convert(), time(linear, 10));

  const converter: number[] = [];
  const passes: number[] = [];
  for (let round = 0; round < rounds; round++) {
    converter.push(time(convert, CONVERSIONS_PER_SAMPLE));
    passes.push(time(linear, LINEAR_PASSES_PER_SAMPLE));
  }
  return { lines: note.split("\n").length, converter: sample(converter), linear: sample(passes) };
}
