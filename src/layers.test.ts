// The page's folders import only downwards: what several layers share sits
// below them all, and nothing imports the app that composes them (a folder
// not in the table may import anything else). Tests are left out; they may
// bring in fakes from anywhere. The fakes, test helpers and generated fixtures
// live in test/, which no source imports.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { expect, test } from "vitest";

const src = resolve(__dirname);

/** What each folder's sources may import, besides packages. */
const allowed: Record<string, string[]> = {
  common: ["common"],
  shell: ["shell", "common"],
  render: ["render"],
  editor: ["editor", "render", "common"],
  backend: ["backend", "shell", "common"],
  workspace: ["workspace", "editor", "render", "common"],
  app: ["app", "backend", "workspace", "editor", "render", "common"],
  test: ["test", "shell", "editor", "render", "common"],
};

const specifier = /(?:from\s+|import\()\s*"(\.{1,2}\/[^"]+)"/g;

function crossings(): string[] {
  const found: string[] = [];
  const folders = readdirSync(src, { withFileTypes: true })
    .filter((entry) => entry.isDirectory() && entry.name !== "styles")
    .map((entry) => entry.name);
  for (const folder of folders) {
    const may = allowed[folder] ?? folders.filter((f) => f !== "app");
    const files = readdirSync(join(src, folder), { recursive: true, encoding: "utf8" }).filter(
      (f) => /\.tsx?$/.test(f) && !/\.test\.tsx?$/.test(f),
    );
    for (const file of files) {
      const path = join(src, folder, file);
      for (const [, spec] of readFileSync(path, "utf8").matchAll(specifier)) {
        const target = relative(src, resolve(dirname(path), spec!)).split("/")[0]!;
        if (!may.includes(target)) found.push(`${folder}/${file} imports ${spec}`);
      }
    }
  }
  return found;
}

test("every folder imports only the folders below it", () => {
  expect(crossings()).toEqual([]);
});
