import { StateEffect, StateField } from "@codemirror/state";
import { ViewPlugin, type EditorView } from "@codemirror/view";
import { isDarkTheme } from "../../render/diagrams";

/** Sets the editor's dark flag. */
export const darkModeEffect = StateEffect.define<boolean>();

/** Whether the page shows its dark colours; diagrams are drawn to match. */
export const darkModeField = StateField.define<boolean>({
  create: () => isDarkTheme(),
  update(dark, tr) {
    for (const effect of tr.effects) if (effect.is(darkModeEffect)) dark = effect.value;
    return dark;
  },
});

/**
 * Keeps the dark flag in step with the page: the theme attribute of the root
 * element and, while that is absent, the system's colour scheme. Watching
 * stops when the rendered mode is left or the view goes.
 */
export const themeObserver = ViewPlugin.fromClass(
  class {
    private readonly observer: MutationObserver;
    private readonly media: MediaQueryList;
    private readonly sync: () => void;

    constructor(view: EditorView) {
      this.sync = () => {
        const dark = isDarkTheme();
        if (dark !== view.state.field(darkModeField, false))
          view.dispatch({ effects: darkModeEffect.of(dark) });
      };
      this.observer = new MutationObserver(this.sync);
      this.observer.observe(document.documentElement, {
        attributes: true,
        attributeFilter: ["data-theme"],
      });
      this.media = window.matchMedia("(prefers-color-scheme: dark)");
      this.media.addEventListener("change", this.sync);
    }

    destroy() {
      this.observer.disconnect();
      this.media.removeEventListener("change", this.sync);
    }
  },
);
