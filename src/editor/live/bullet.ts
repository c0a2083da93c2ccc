import { WidgetType } from "@codemirror/view";

/** A list marker and the white space after it, drawn as one bullet and one blank. */
export class BulletWidget extends WidgetType {
  eq(): boolean {
    return true;
  }

  toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.className = "cm-rm-bullet";
    span.textContent = "\u2022 ";
    return span;
  }
}
