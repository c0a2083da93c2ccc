import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { expect, test } from "vitest";
import { commandNames } from "./commands";

// The native command table is joined from each subsystem's rows, written
// `{"name", handler, shell::RunsOn::…}`; test sources are left out.
const nativeSources = resolve(__dirname, "../../native/src");
const row = /\{\s*"([a-z][a-z0-9_]*)"\s*,\s*[A-Za-z_][\w:]*\s*,\s*(?:shell::)?RunsOn::\w+\s*\}/g;

function nativeCommandNames(): string[] {
  const files = readdirSync(nativeSources, { recursive: true, encoding: "utf8" }).filter(
    (f) => f.endsWith(".cpp") && !f.endsWith("_test.cpp"),
  );
  return files.flatMap((f) =>
    [...readFileSync(join(nativeSources, f), "utf8").matchAll(row)].map((m) => m[1]!),
  );
}

test("every command of the native table is in the page's list, under the same name", () => {
  const native = nativeCommandNames();
  expect(native).toContain("read_file");
  expect(native.filter((name) => !(commandNames as readonly string[]).includes(name))).toEqual([]);
});

test("the page's list names each command once", () => {
  expect(new Set(commandNames).size).toBe(commandNames.length);
});
