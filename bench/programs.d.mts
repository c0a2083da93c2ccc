export function treePss(root: number): number;
export function samplePeak(root: () => number | undefined): () => number;
export function timeStart(binary: string): Promise<number>;
export function measurePeak(binary: string, settleMs?: number): Promise<number>;
