// Closing a window with unsaved documents, through the window's features:
// what the close question's Save writes, proposes and marks saved.
import { expect, test, vi } from "vitest";
import type { Backend } from "../../backend";
import { demoBackend } from "../../backend/demo";
import type { OpenDocument } from "../../common/types";
import { createWindow } from "./index";

const doc = (path: string, extra: Partial<OpenDocument> = {}): OpenDocument => ({
  id: `doc-${path}`,
  path,
  name: path.split("/").pop()!,
  text: "new",
  saved: "old",
  writable: true,
  eol: "\n",
  ...extra,
});

/** A window whose close handler the test calls; writes to paths in `failing` fail. */
async function windowClosing(
  docs: OpenDocument[],
  { failing = [] as string[], project = null as string | null } = {},
) {
  let onClose: (() => Promise<boolean>) | null = null;
  const written: string[] = [];
  const picked: string[] = [];
  const backend: Backend = {
    ...demoBackend,
    interceptClose: async (handler) => {
      onClose = handler;
      return () => undefined;
    },
    saveFile: async (path) => {
      if (failing.includes(path)) throw "No such file or directory (os error 2)";
      written.push(path);
    },
    pickSavePath: async (proposal) => {
      picked.push(proposal);
      return "/project/kept.md";
    },
  };
  const win = createWindow(backend, { editor: () => null, tree: () => null });
  const root =
    project === null ? null : { path: project, name: "project", dir: true, children: [] };
  win.store.update((s) => ({ ...s, root, docs, activePath: docs[0]?.path ?? null }));
  await Promise.all(win.subscriptions());
  const closing = onClose!().catch((error: unknown) => `failed: ${String(error)}`);
  await vi.waitFor(() => expect(win.store.get().confirmRequest).not.toBeNull());
  win.frame.confirm.resolveConfirm("save");
  return { win, outcome: await closing, written, picked };
}

const dirty = (win: { store: { get(): { docs: OpenDocument[] } } }) =>
  win.store
    .get()
    .docs.filter((d) => d.text !== d.saved)
    .map((d) => d.path);

test("a note written before a later one fails shows as saved; the failed one keeps its edits", async () => {
  const { win, outcome, written } = await windowClosing([doc("/notes/a.md"), doc("/gone/b.md")], {
    failing: ["/gone/b.md"],
  });
  expect(outcome).toBe("failed: No such file or directory (os error 2)");
  expect(written).toEqual(["/notes/a.md"]);
  expect(dirty(win)).toEqual(["/gone/b.md"]);
  expect(win.store.get().toast).toBe("Could not save b.md: No such file or directory (os error 2)");
});

test("an untitled note is proposed in the project's folder and lives on where it was saved", async () => {
  const untitled = doc("untitled-1", { name: "Untitled.md", untitled: true });
  const { win, outcome, picked, written } = await windowClosing([untitled], {
    project: "/project",
  });
  expect(outcome).toBe(true);
  expect(picked).toEqual(["/project/Untitled.md"]);
  expect(written).toEqual(["/project/kept.md"]);
  expect(win.store.get().docs.map((d) => [d.path, d.untitled ?? false])).toEqual([
    ["/project/kept.md", false],
  ]);
});
