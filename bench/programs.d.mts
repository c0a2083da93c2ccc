export function treePss(root: number): number;
export function samplePeak(root: () => number | undefined): () => number;
export function measureStart(
  binary: string,
  settleMs?: number,
): Promise<{ startupMs: number; peakKb: number }>;
