// The rendered mode: Markdown drawn nearly as it reads while the text stays
// Markdown. Installed by the editor in the rendered mode only.
import type { Extension } from "@codemirror/state";
import { blockListField, blockWidgetsField } from "./blocks";
import { darkModeField, themeObserver } from "./darkMode";
import { inlineDecorationsPlugin } from "./inline";
import "./live.css";

/** Everything that makes the rendered mode, as one extension value. */
export const livePreview: Extension = [
  darkModeField,
  blockListField,
  blockWidgetsField,
  themeObserver,
  inlineDecorationsPlugin,
];
