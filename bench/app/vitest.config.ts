import { defineConfig } from "vitest/config";

// The typing benchmark of the real program, run through Vitest so that it
// shares the end-to-end tests' WebDriver client.
export default defineConfig({
  test: {
    include: ["bench/app/typing.ts"],
    environment: "node",
    testTimeout: 600000,
    hookTimeout: 60000,
  },
});
