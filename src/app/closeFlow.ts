// The close flow of a window: whether it may close, asking first when it
// holds unsaved documents. Every close request of the window comes here:
// its close button, the action "close" and quitting the application.
import type { Backend } from "../backend";
import type { ConfirmChoice, ConfirmLabels, OpenDocument } from "../common/types";
import { baseName } from "../common/paths";
import { conflictLabels, conflictQuestion, couldNot } from "./features/documents/steps";
import { isDirty } from "./state";

/** The question asked before closing a window that holds unsaved documents, naming each of them. */
export function closeQuestion(names: readonly string[]): string {
  return `You have unsaved changes in ${names.join(", ")}. Save before closing?`;
}

/** What the close flow uses of the window. */
export interface CloseContext {
  bridge: Pick<Backend, "pickSavePath" | "cancelQuit">;
  /** The window's documents as of now, in tab order. */
  docs(): readonly OpenDocument[];
  /** A question is already waiting in this window. */
  confirmPending(): boolean;
  askConfirm(message: string, labels?: ConfirmLabels): Promise<ConfirmChoice>;
  showToast(text: string): void;
  /** What the save chooser proposes for a document named `name`: the name in the folder choosers start in. */
  proposedPath(name: string): string;
  /**
   * Writes `doc` to `path` and marks it saved there, so a document written before a later one
   * fails no longer shows as unsaved; false when the write was refused (and told), rejects when
   * it failed.
   */
  write(doc: OpenDocument, path: string): Promise<boolean>;
}

/**
 * True when the window may close. Cancel keeps it and cancels the quit;
 * Don't Save lets the edits go; Save writes each unsaved writable document in
 * tab order: an untitled one where the save dialog says (cancelling it acts
 * as Cancel), and one changed on disk only once the user chose to overwrite
 * that change. A refused write keeps the window and cancels the quit; a failed write is told and
 * rejects: the window stays, the quit goes on.
 */
export async function confirmClose(ctx: CloseContext): Promise<boolean> {
  if (ctx.confirmPending()) return false;
  const unsaved = ctx.docs().filter(isDirty);
  if (unsaved.length === 0) return true;
  const keep = () => {
    ctx.bridge.cancelQuit().catch(() => undefined);
    return false;
  };
  const choice = await ctx.askConfirm(closeQuestion(unsaved.map((d) => d.name)));
  if (choice === "cancel") return keep();
  if (choice === "discard") return true;
  for (const doc of unsaved) {
    if (!doc.writable) continue;
    let path = doc.path;
    if (doc.untitled) {
      const picked = await ctx.bridge.pickSavePath(ctx.proposedPath(doc.name));
      if (!picked) return keep();
      path = picked;
    } else if (doc.diskChanged) {
      const overwrite = await ctx.askConfirm(conflictQuestion(doc.name), conflictLabels);
      if (overwrite === "cancel") return keep();
      // Reload from Disk: the file keeps what is on disk, the edits go.
      if (overwrite === "discard") continue;
    }
    try {
      if (!(await ctx.write(doc, path))) return keep();
    } catch (error) {
      ctx.showToast(couldNot("save", baseName(path), error));
      throw error;
    }
  }
  return true;
}
