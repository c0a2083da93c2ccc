// The file tree's one pending inline edit: a note or a folder being named in
// a folder, or an item being renamed.
import { useCallback, useRef, useState } from "react";
import type { TreeActions } from "../common/types";

/** What the name box is for: a new note or folder in `dir`, or a new name for the item at `path`. */
export type TreeEdit =
  { kind: "create-file" | "create-dir"; dir: string } | { kind: "rename"; path: string };

/** The pending edit and the calls that start and end it. */
export interface InlineEdit {
  /** The edit whose name box is shown, or null. */
  edit: TreeEdit | null;
  /** Shows the name box for `edit`, in place of any other. */
  start(edit: TreeEdit): void;
  /**
   * Ends the edit with the typed name: the box goes at once, then the
   * matching action of `actions` (the latest given) runs and reports its
   * own failure. Nothing happens when no edit is pending.
   */
  commit(name: string): void;
  /** Ends the edit without a change. */
  cancel(): void;
}

/** The pending edit and its end; `start`, `commit` and `cancel` keep their identity. */
export function useInlineEdit(actions: TreeActions): InlineEdit {
  const [edit, setEdit] = useState<TreeEdit | null>(null);
  const live = useRef({ edit, actions });
  live.current = { edit, actions };

  const commit = useCallback((name: string) => {
    const { edit, actions } = live.current;
    setEdit(null);
    if (!edit) return;
    if (edit.kind === "rename") void actions.onRename(edit.path, name);
    else if (edit.kind === "create-file") void actions.onCreateFile(edit.dir, name);
    else void actions.onCreateDir(edit.dir, name);
  }, []);
  const cancel = useCallback(() => setEdit(null), []);

  return { edit, start: setEdit, commit, cancel };
}
