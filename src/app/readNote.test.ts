import { describe, expect, test } from "vitest";
import type { FileContent } from "../common/wire";
import { readNote, recoveredMessage } from "./readNote";

describe("readNote", () => {
  test.each([
    [{ text: "whole", writable: true, eol: "\n", recovered: true }, [recoveredMessage("a b.md")]],
    [{ text: "whole", writable: true, eol: "\n" }, []],
  ] as Array<[FileContent, string[]]>)(
    "answers the read and toasts only a recovery",
    async (answer, toasts) => {
      const shown: string[] = [];
      const ctx = {
        bridge: { readFile: async () => answer },
        showToast: (t: string) => shown.push(t),
      };
      expect(await readNote(ctx, "/n/a b.md")).toBe(answer);
      expect(shown).toEqual(toasts);
    },
  );
});
