export interface Stats {
  median: number;
  min: number;
  max: number;
}
export function stats(values: number[]): Stats;
export function wholeMsMedian(values: number[]): number;
export function show(s: Stats, unit?: string): string;
export function reportRow(
  kind: "ratio" | "count",
  name: string,
  value: number,
  goal: number | "-",
): void;
export interface Row {
  kind: "ratio" | "count";
  name: string;
  value: number;
  goal: number | "-";
}
export function parseRows(text: string): Row[];
export function runsAgree(a: number, b: number): boolean;
export interface Judged {
  name: string;
  kind: "ratio" | "count";
  goal: number | "-";
  first: number | undefined;
  second: number | undefined;
  agree: boolean;
  verdict: "held" | "OVER" | "unsteady" | "missing" | "-";
}
export function judgeRuns(first: Row[], second: Row[]): Judged[];
