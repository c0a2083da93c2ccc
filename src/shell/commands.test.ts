// Command arguments travel as JSON: what cannot is refused on the page, with
// an answer, before anything reaches the shell.
import { beforeEach, describe, expect, test } from "vitest";
import { invoke } from "./commands";
import { fakeShellPerTest } from "../test/shell";

const shell = fakeShellPerTest();
beforeEach(() => {
  shell().answers.set("echo", (args) => args);
});

const cycle: Record<string, unknown> = { name: "loop" };
cycle.self = cycle;

describe("arguments that cannot travel as JSON", () => {
  test.each<{ name: string; args: () => Record<string, unknown>; reason: RegExp }>([
    { name: "a function", args: () => ({ title: () => "x" }), reason: /a function at "title"/ },
    { name: "a symbol", args: () => ({ list: [Symbol("s")] }), reason: /a symbol at "0"/ },
    { name: "a BigInt", args: () => ({ size: 10n }), reason: /a BigInt at "size"/ },
    { name: "a DOM node", args: () => ({ path: document.body }), reason: /HTMLBodyElement/ },
    { name: "a Map", args: () => ({ nested: { m: new Map([[1, 2]]) } }), reason: /Map at "m"/ },
    {
      name: "a throwing getter",
      args: () => ({
        get path(): string {
          throw new Error("no path here");
        },
      }),
      reason: /no path here/,
    },
    {
      name: "a throwing toJSON",
      args: () => ({
        path: {
          toJSON() {
            throw new Error("not writable as JSON");
          },
        },
      }),
      reason: /not writable as JSON/,
    },
    { name: "a cycle", args: () => ({ tree: cycle }), reason: /circular/i },
  ])("$name: rejects once with a plain text and calls nothing", async ({ args, reason }) => {
    const settled: unknown[] = [];
    await invoke("echo", args()).then(
      (value) => settled.push({ value }),
      (error: unknown) => settled.push(error),
    );
    expect(settled).toHaveLength(1);
    expect(typeof settled[0]).toBe("string");
    expect(settled[0]).toMatch(/^The arguments of echo cannot be sent as JSON: /);
    expect(settled[0]).toMatch(reason);
    expect(shell().calls).toEqual([]);
  });
});

test("plain data reaches the shell as a JSON copy", async () => {
  const when = new Date(Date.UTC(2026, 0, 2));
  const args = {
    path: "C:/notes/ä.md",
    missing: undefined,
    list: [1, null, undefined, true],
    created: null,
    nested: Object.assign(Object.create(null) as object, { when }),
  };
  const answer = await invoke("echo", args);
  expect(answer).toEqual({
    path: "C:/notes/ä.md",
    list: [1, null, null, true],
    created: null,
    nested: { when: "2026-01-02T00:00:00.000Z" },
  });
  expect(shell().calls[0].args).not.toBe(args);
  expect(Object.keys(shell().calls[0].args)).not.toContain("missing");
});
