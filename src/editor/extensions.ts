import { history, historyKeymap, defaultKeymap } from "@codemirror/commands";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { highlightSelectionMatches, search, searchKeymap } from "@codemirror/search";
import { Compartment, EditorState, type Extension } from "@codemirror/state";
import { EditorView, drawSelection, dropCursor, keymap, type KeyBinding } from "@codemirror/view";
import { documentCounts } from "./counts";
import { codeHighlighting, renderedHighlighting } from "./highlight";
import { livePreview } from "./live";
import { plainLongParagraphs } from "./longParagraphs";
import { documentChange, savedDoc, savedDocFor } from "./modified";
import { rememberText } from "./text";
import { codeTheme, editorBaseTheme, renderedTheme, searchPanelTheme } from "./theme";
import type { EditorCallbacks, EditorMode } from "./types";

export { docText } from "./text";

/** The compartments of one editor: reconfigured, never rebuilt, as the props change. */
export interface EditorCompartments {
  /** Holds the undo history; emptied and refilled to start a fresh history. */
  history: Compartment;
  mode: Compartment;
  editable: Compartment;
}

export function createCompartments(): EditorCompartments {
  return { history: new Compartment(), mode: new Compartment(), editable: new Compartment() };
}

export const historyExtension: Extension = history();

// Constant per value, so that a compartment can be asked whether it already
// holds what a prop asks for. The rendered mode adds `livePreview`, the line
// styles, hidden marks and widgets; leaving the mode drops all of them.
const renderedExtensions: Extension = [renderedTheme, renderedHighlighting, livePreview];
const codeExtensions: Extension = [codeTheme, codeHighlighting];

/** The theme and highlighting of a mode; anything but "rendered" is the source mode. */
export function modeExtensions(mode: EditorMode | string): Extension {
  return mode === "rendered" ? renderedExtensions : codeExtensions;
}

const editableExtension: Extension = [EditorView.editable.of(true), EditorState.readOnly.of(false)];
const readOnlyExtension: Extension = [EditorView.editable.of(false), EditorState.readOnly.of(true)];

export function editableExtensions(editable: boolean): Extension {
  return editable ? editableExtension : readOnlyExtension;
}

/**
 * The search keys without "Mod-f" and "Mod-g": those reach the window's own
 * key handler, which turns them into the find actions.
 */
export const appSearchKeymap: readonly KeyBinding[] = searchKeymap.filter(
  (binding) => binding.key !== "Mod-f" && binding.key !== "Mod-g",
);

/**
 * CommonMark with GFM, subscript, superscript and emoji; code blocks stay
 * unparsed, and so do the marks of an inline text too long to parse quickly.
 */
export const markdownExtension: Extension = markdown({
  base: markdownLanguage,
  extensions: [plainLongParagraphs],
});

export interface EditorConfig {
  mode: EditorMode | string;
  editable: boolean;
  /** The text last saved; absent when it is the text the editor starts with. */
  saved?: string;
  compartments: EditorCompartments;
  /** Returns the owner's latest callbacks. */
  callbacks: () => EditorCallbacks;
}

/** Every extension of the editor, in the order that decides their precedence. */
export function editorExtensions(config: EditorConfig): Extension[] {
  const { compartments, callbacks } = config;
  return [
    compartments.history.of(historyExtension),
    drawSelection(),
    dropCursor(),
    EditorView.lineWrapping,
    markdownExtension,
    search({ top: true }),
    highlightSelectionMatches({ minSelectionLength: 3 }),
    editorBaseTheme,
    searchPanelTheme,
    compartments.mode.of(modeExtensions(config.mode)),
    compartments.editable.of(editableExtensions(config.editable)),
    keymap.of([
      {
        key: "Mod-s",
        run: () => {
          callbacks().onSave();
          return true;
        },
        preventDefault: true,
      },
      ...appSearchKeymap,
      ...historyKeymap,
      ...defaultKeymap,
    ]),
    documentCounts,
    config.saved === undefined ? savedDoc : savedDoc.init((s) => savedDocFor(s, config.saved!)),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) callbacks().onChange(documentChange(update.state));
      const counts = update.state.field(documentCounts);
      if (counts !== update.startState.field(documentCounts)) callbacks().onCounts(counts);
    }),
  ];
}

export function createEditorState(doc: string, config: EditorConfig): EditorState {
  const saved = config.saved === doc ? undefined : config.saved;
  const state = EditorState.create({ doc, extensions: editorExtensions({ ...config, saved }) });
  if (!doc.includes("\r")) rememberText(state.doc, doc);
  return state;
}
