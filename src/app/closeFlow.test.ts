// The close flow: when a window may close, and what it writes first.
import { describe, expect, test } from "vitest";
import type { ConfirmChoice, OpenDocument } from "../common/types";
import { closeQuestion, confirmClose } from "./closeFlow";
import { conflictQuestion } from "./features/documents/steps";
import { testDoc } from "../test/documents";

const doc = (path: string, extra: Partial<OpenDocument> = {}) =>
  testDoc(path, { saved: "old", text: "new", eol: "\r\n", ...extra });

/** Runs the close flow with scripted answers; what it asked and did, in order. */
async function close(
  docs: OpenDocument[],
  answers: ConfirmChoice[],
  options: {
    pending?: boolean;
    savePath?: string | null;
    failWrite?: boolean;
    refuseWrite?: boolean;
  } = {},
) {
  const log: string[] = [];
  const outcome = await confirmClose({
    bridge: {
      async pickSavePath(proposal) {
        log.push(`pick ${proposal}`);
        return options.savePath ?? null;
      },
      async cancelQuit() {
        log.push("cancel quit");
      },
    },
    proposedPath: (name) => `/project/${name}`,
    async write(written, path) {
      if (options.failWrite) throw "No space left on device (os error 28)";
      if (options.refuseWrite) return false;
      log.push(`write ${path} ${written.text} ${JSON.stringify(written.eol)}`);
      return true;
    },
    docs: () => docs,
    confirmPending: () => options.pending ?? false,
    async askConfirm(message, labels) {
      log.push(`ask ${message}${labels ? ` [${labels.discard}/${labels.save}]` : ""}`);
      return answers.shift() ?? "cancel";
    },
    showToast: (text) => log.push(`toast ${text}`),
  }).catch((error: unknown) => `failed: ${String(error)}`);
  return { outcome, log };
}

const question = closeQuestion(["a.md", "b.md"]);

test("the question names the unsaved documents in tab order", () => {
  expect(question).toBe("You have unsaved changes in a.md, b.md. Save before closing?");
});

describe("confirmClose", () => {
  const a = doc("/n/a.md");
  const b = doc("/n/b.md");
  const clean = doc("/n/c.md", { text: "old" });
  test.each([
    ["nothing unsaved closes at once", [clean], [], true, []],
    [
      "Cancel keeps the window and cancels the quit",
      [a, clean, b],
      ["cancel"],
      false,
      [`ask ${question}`, "cancel quit"],
    ],
    ["Don't Save closes without writing", [a, b], ["discard"], true, [`ask ${question}`]],
    [
      "Save writes each unsaved document in tab order",
      [a, clean, b],
      ["save"],
      true,
      [`ask ${question}`, 'write /n/a.md new "\\r\\n"', 'write /n/b.md new "\\r\\n"'],
    ],
    [
      "a read-only document is skipped",
      [doc("/n/a.md", { writable: false }), b],
      ["save"],
      true,
      [`ask ${question}`, 'write /n/b.md new "\\r\\n"'],
    ],
  ] as Array<[string, OpenDocument[], ConfirmChoice[], boolean, string[]]>)(
    "%s",
    async (_name, docs, answers, outcome, log) => {
      expect(await close(docs, answers)).toEqual({ outcome, log });
    },
  );

  test("a question already shown refuses the close and leaves the quit alone", async () => {
    expect(await close([a], ["save"], { pending: true })).toEqual({ outcome: false, log: [] });
  });

  test("an untitled document is written where the save dialog says, proposed in the chooser's folder", async () => {
    const untitled = doc("untitled-1", { name: "Untitled.md", untitled: true });
    expect(await close([untitled], ["save"], { savePath: "/n/u.md" })).toEqual({
      outcome: true,
      log: [
        `ask ${closeQuestion(["Untitled.md"])}`,
        "pick /project/Untitled.md",
        'write /n/u.md new "\\r\\n"',
      ],
    });
  });

  test("cancelling the save dialog keeps the window; what was written stays written", async () => {
    const untitled = doc("untitled-1", { name: "Untitled.md", untitled: true });
    expect(await close([a, untitled, b], ["save"])).toEqual({
      outcome: false,
      log: [
        `ask ${closeQuestion(["a.md", "Untitled.md", "b.md"])}`,
        'write /n/a.md new "\\r\\n"',
        "pick /project/Untitled.md",
        "cancel quit",
      ],
    });
  });

  test.each([
    ["save", true, ['write /n/a.md new "\\r\\n"']],
    ["discard", true, []],
    ["cancel", false, ["cancel quit"]],
  ] as Array<[ConfirmChoice, boolean, string[]]>)(
    "a document changed on disk is asked about before Save overwrites it: %s",
    async (answer, outcome, after) => {
      const changed = doc("/n/a.md", { diskChanged: true });
      expect(await close([changed], ["save", answer])).toEqual({
        outcome,
        log: [
          `ask ${closeQuestion(["a.md"])}`,
          `ask ${conflictQuestion("a.md")} [Reload from Disk/Overwrite]`,
          ...after,
        ],
      });
    },
  );

  test("a refused write (the target is another note's with unsaved edits) keeps the window", async () => {
    expect(await close([a, b], ["save"], { refuseWrite: true })).toEqual({
      outcome: false,
      log: [`ask ${question}`, "cancel quit"],
    });
  });

  test("a failed write is told, keeps the window and does not cancel the quit", async () => {
    expect(await close([a], ["save"], { failWrite: true })).toEqual({
      outcome: "failed: No space left on device (os error 28)",
      log: [
        `ask ${closeQuestion(["a.md"])}`,
        "toast Could not save a.md: No space left on device (os error 28)",
      ],
    });
  });
});
