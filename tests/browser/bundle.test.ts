// The built page's start-up code: what index.html loads, and every module
// that loads with it through static imports, holds nothing of the diagram
// library, which the page fetches only when a diagram is first drawn.
import { existsSync, readFileSync } from "node:fs";
import { dirname, join, posix } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const dist = join(root, "dist");

// A name from the library's main object that minifying keeps.
const LIBRARY_MARK = "getRegisteredDiagramsMetadata";

/** The scripts index.html loads, and everything they import statically. */
function startUpScripts(): Map<string, string> {
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const pending = [
    ...html.matchAll(/<script type="module"[^>]*\ssrc="([^"]+)"/g),
    ...html.matchAll(/<link rel="modulepreload"[^>]*\shref="([^"]+)"/g),
  ].map((m) => m[1]);
  const scripts = new Map<string, string>();
  while (pending.length) {
    const path = pending.pop()!;
    if (scripts.has(path)) continue;
    const code = readFileSync(join(dist, path), "utf8");
    scripts.set(path, code);
    // Static imports only: `import"./x.js"` and `from"./x.js"`, never `import("./x.js")`.
    for (const m of code.matchAll(/(?:\bimport|\bfrom)\s*["'](\.{1,2}\/[^"']+\.js)["']/g))
      pending.push(posix.join(posix.dirname(path), m[1]));
  }
  return scripts;
}

describe("the built page's start-up code", () => {
  it("holds nothing of the diagram library", () => {
    expect(
      readFileSync(join(root, "node_modules/mermaid/dist/mermaid.core.mjs"), "utf8"),
    ).toContain(LIBRARY_MARK);
    expect(existsSync(join(dist, "index.html"))).toBe(true);
    const scripts = startUpScripts();
    expect(scripts.size).toBeGreaterThan(0);
    expect([...scripts].filter(([, code]) => code.includes(LIBRARY_MARK)).map(([p]) => p)).toEqual(
      [],
    );
  });
});
