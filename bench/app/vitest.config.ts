import { defineConfig } from "vitest/config";

// The benchmarks of the real program (typing, the converter), run through
// Vitest so that they share the end-to-end tests' WebDriver client.
export default defineConfig({
  test: {
    include: [
      "bench/app/typing.ts",
      "bench/app/converter.ts",
      "bench/app/folder.ts",
      "bench/app/readLoad.ts",
    ],
    environment: "node",
    // One at a time: a benchmark running beside another measures both.
    fileParallelism: false,
    testTimeout: 600000,
    hookTimeout: 60000,
  },
});
