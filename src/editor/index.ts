// What the rest of the page uses of the editor: the component, its handle and its mode.
export { Editor, type EditorProps } from "./Editor";
export type { EditorHandle, EditorMode } from "./types";
