import type { EditorMode } from "../editor";
import "./views.css";

/**
 * The mode shown and the call for a click on either button, made also for the
 * mode already on.
 */
export interface ViewModeToggleProps {
  mode: EditorMode;
  onChange: (mode: EditorMode) => void;
}

/** The switch between the rendered view and the Markdown source. */
export function ViewModeToggle({ mode, onChange }: ViewModeToggleProps) {
  const rendered = mode === "rendered";
  return (
    <div className="toggle" role="group" aria-label="View mode">
      <button
        type="button"
        className={rendered ? "on" : undefined}
        title="Rendered view"
        aria-label="Rendered view"
        aria-pressed={rendered}
        onClick={() => onChange("rendered")}
      >
        Aa
      </button>
      <button
        type="button"
        className={rendered ? "mono" : "mono on"}
        title="Markdown source"
        aria-label="Markdown source"
        aria-pressed={!rendered}
        onClick={() => onChange("code")}
      >
        {"</>"}
      </button>
    </div>
  );
}
