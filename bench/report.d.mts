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
