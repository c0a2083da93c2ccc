import { defineConfig } from "vitest/config";

// The page is embedded into the executable: every file of `dist` becomes an
// asset, so nothing may be inlined as a data URL (the policy allows only
// 'self' for scripts) and the file names carry content hashes.
export default defineConfig({
  base: "/",
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // One stylesheet for the page, modules loaded on demand included.
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        // The one stylesheet keeps the entry's name: "/assets/index-<hash>.css".
        assetFileNames: (asset) =>
          asset.names.includes("style.css")
            ? "assets/index-[hash][extname]"
            : "assets/[name]-[hash][extname]",
        // The shell's command module stays a chunk of its own, which the
        // entry imports: the page's first question goes out as the page
        // starts, and the module is found by its name (end-to-end tests).
        manualChunks: (id) => (id.endsWith("/src/shell/commands.ts") ? "commands" : undefined),
      },
    },
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
  },
  test: {
    include: ["src/**/*.test.{ts,tsx}", "bench/**/*.test.ts"],
    environment: "happy-dom",
    setupFiles: ["src/test/setup.ts"],
  },
});
