// Pure steps of the document flows: turning a file into an open document,
// untitled documents, the tab list after a close, and the texts of the
// changed-on-disk question.
import type { ConfirmLabels, OpenDocument } from "../../../common/types";
import { baseName } from "../../../common/paths";
import type { FileContent } from "../../../common/wire";

/** The editor and the state hold LF text only; the file's own ending lives in `eol`. */
export const toLF = (text: string): string => text.replace(/\r\n/g, "\n");

let documentCount = 0;
/** A document id not given before in this page. */
const newDocumentId = () => `doc-${++documentCount}`;

export function documentFromFile(path: string, file: FileContent): OpenDocument {
  const text = toLF(file.text);
  return {
    id: newDocumentId(),
    path,
    name: baseName(path),
    saved: text,
    text,
    writable: file.writable,
    eol: file.eol,
  };
}

export const untitledName = "Untitled.md";

export function untitledDocument(n: number): OpenDocument {
  return {
    id: newDocumentId(),
    path: `untitled-${n}`,
    name: untitledName,
    saved: "",
    text: "",
    writable: true,
    eol: "\n",
    untitled: true,
  };
}

/** The tab list without `path`; the tab that took its place, else the one before it, becomes active. */
export function closeTabIn(
  docs: readonly OpenDocument[],
  activePath: string | null,
  path: string,
): { docs: OpenDocument[]; activePath: string | null } {
  const index = docs.findIndex((d) => d.path === path);
  if (index < 0) return { docs: [...docs], activePath };
  const rest = docs.filter((_, i) => i !== index);
  if (activePath !== path) return { docs: rest, activePath };
  const next = rest[index] ?? rest[index - 1] ?? null;
  return { docs: rest, activePath: next ? next.path : null };
}

/** The documents with the one at `path` changed by `change`; the others stay as they are. */
export function changeDoc(
  docs: OpenDocument[],
  path: string,
  change: (doc: OpenDocument) => OpenDocument,
): OpenDocument[] {
  return docs.map((d) => (d.path === path ? change(d) : d));
}

export function conflictQuestion(name: string): string {
  return `${name} changed on disk while you were editing it. Overwrite the file with your version, or reload it and lose your edits?`;
}

export const conflictLabels: ConfirmLabels = Object.freeze({
  discard: "Reload from Disk",
  save: "Overwrite",
});

/** The system's text of a failure as the native side answered it. */
export const failureText = (error: unknown): string =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

/** What a failed read or write tells the user: the step, the item's name and the system's text. */
export function couldNot(step: string, name: string, error: unknown): string {
  return `Could not ${step} ${name}: ${failureText(error)}`;
}

export function occupiedTargetMessage(name: string): string {
  return `${name} is open with unsaved changes. Save or close it first.`;
}

/** The start-up query that makes a new window open a file or folder. */
export const openQuery = (path: string) => "?open=" + encodeURIComponent(path);
export const folderQuery = (path: string) => "?folder=" + encodeURIComponent(path);
export const newQuery = "?new=1";
