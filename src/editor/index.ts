// What the rest of the page uses of the editor: the component, its handle, its mode and its reports.
export { Editor, type EditorProps } from "./Editor";
export type { DocumentChange, DocumentCounts, EditorHandle, EditorMode } from "./types";
