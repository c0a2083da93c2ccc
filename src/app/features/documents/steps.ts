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

/**
 * A new open document of the file read at `path`, clean, with its text in LF and its own line
 * ending kept.
 */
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

/** The name every untitled document shows. */
export const untitledName = "Untitled.md";

/**
 * A new empty, writable untitled document numbered `n`; its path is a placeholder that names no
 * file.
 */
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

/** The question asked when a document changed on disk while it has unsaved edits. */
export function conflictQuestion(name: string): string {
  return `${name} changed on disk while you were editing it. Overwrite the file with your version, or reload it and lose your edits?`;
}

/** The answers to `conflictQuestion`: "discard" reloads from disk, "save" overwrites the file. */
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

/** What a save is refused with when its target is open elsewhere with unsaved changes. */
export function occupiedTargetMessage(name: string): string {
  return `${name} is open with unsaved changes. Save or close it first.`;
}

/** The start-up query that makes a new window open a file or folder. */
export const openQuery = (path: string) => "?open=" + encodeURIComponent(path);
/** The start-up query that makes a new window open a folder as its project. */
export const folderQuery = (path: string) => "?folder=" + encodeURIComponent(path);
/** The start-up query that makes a new window start with an untitled document. */
export const newQuery = "?new=1";
