import { defineConfig } from "vitest/config";

// The real program under Xvfb, driven through WebDriver. One program at a
// time: the tests share the display.
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
