import { EditorView } from "@codemirror/view";

// The editor's look. Every colour and font is a custom property of the page's
// token sets, so one theme serves light and dark and a theme switch restyles
// the editor without reconfiguring it.

/** Shared by both modes: full height, centred text column, caret and selection. */
export const editorBaseTheme = EditorView.theme({
  "&": {
    height: "100%",
    color: "var(--text)",
    backgroundColor: "transparent",
  },
  ".cm-scroller": {
    overflow: "auto",
    padding: "0",
    // The scroller is the size container for the cqw units of the text
    // measure, the tables and the diagrams.
    containerType: "inline-size",
  },
  ".cm-content": {
    caretColor: "var(--caret)",
    padding: "40px 0 40vh",
    margin: "0 auto",
  },
  "&.cm-focused": {
    outline: "none",
  },
  ".cm-cursor, .cm-dropCursor": {
    borderLeft: "1.5px solid var(--caret)",
  },
  "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection":
    {
      background: "var(--bg-active)",
    },
  ".cm-line": {
    padding: "0",
  },
  ".cm-gutters": {
    display: "none",
  },
});

/**
 * The text column: the width setting's measure, but never wider than the
 * scroller less the 32px kept free on each side, so that in a narrow editor
 * (a wide measure, a large zoom, the sidebar open) the text keeps its margins
 * and no line runs under the window's edge.
 */
const columnWidth = "min(var(--prose-width), 100cqw - 64px)";

/** Source mode: monospace, 13px, a 600px measure unless the width setting overrides it. */
export const codeTheme = EditorView.theme({
  ".cm-scroller": {
    fontFamily: "var(--font-mono)",
    lineHeight: "1.75",
    "--prose-width": "600px",
  },
  ".cm-content": {
    fontSize: "13px",
    maxWidth: columnWidth,
  },
});

/** Rendered mode: the sans face, 15px, a 640px measure unless the width setting overrides it. */
export const renderedTheme = EditorView.theme({
  ".cm-scroller": {
    fontFamily: "var(--font-sans)",
    lineHeight: "1.65",
    "--prose-width": "640px",
  },
  ".cm-content": {
    fontSize: "15px",
    maxWidth: columnWidth,
  },
});

/** The find-and-replace panel and the match marks, restyled to the page's tokens. */
export const searchPanelTheme = EditorView.theme({
  ".cm-panels": {
    backgroundColor: "var(--bg-window)",
    color: "var(--text)",
  },
  ".cm-panels.cm-panels-top": {
    borderBottom: "1px solid var(--border)",
  },
  ".cm-panel.cm-search": {
    display: "flex",
    flexWrap: "wrap",
    alignItems: "center",
    gap: "6px",
    padding: "8px 32px 8px 14px",
    font: "12px var(--font-sans)",
    // The replace controls start a second row.
    "& br": {
      flexBasis: "100%",
      height: "0",
    },
    "& input, & button, & label": {
      margin: "0",
    },
    "& label": {
      display: "inline-flex",
      alignItems: "center",
      gap: "4px",
      fontSize: "11px",
      color: "var(--text-muted)",
      whiteSpace: "nowrap",
    },
    "& input[type=checkbox]": {
      accentColor: "var(--accent)",
    },
    "& [name=close]": {
      position: "absolute",
      top: "5px",
      right: "8px",
      color: "var(--text-muted)",
      fontSize: "15px",
      lineHeight: "1",
      cursor: "pointer",
      "&:hover": {
        color: "var(--text)",
      },
    },
  },
  ".cm-search .cm-textfield": {
    font: "inherit",
    color: "var(--text)",
    backgroundColor: "var(--bg-elevated)",
    border: "1px solid var(--border-strong)",
    borderRadius: "5px",
    padding: "4px 7px",
    minWidth: "190px",
    "&:focus": {
      outline: "none",
      borderColor: "var(--accent)",
    },
  },
  ".cm-search .cm-button": {
    font: "inherit",
    fontSize: "11px",
    color: "var(--text)",
    backgroundColor: "var(--bg-toggle)",
    backgroundImage: "none",
    border: "1px solid var(--border)",
    borderRadius: "5px",
    padding: "3px 9px",
    cursor: "pointer",
    "&:hover": {
      backgroundColor: "var(--bg-hover)",
    },
    "&:active": {
      backgroundImage: "none",
    },
  },
  ".cm-content .cm-searchMatch": {
    backgroundColor: "var(--bg-active)",
    borderRadius: "2px",
  },
  ".cm-content .cm-searchMatch-selected": {
    backgroundColor: "var(--accent)",
    color: "var(--accent-contrast)",
  },
  ".cm-content .cm-selectionMatch": {
    backgroundColor: "var(--bg-hover)",
  },
});
