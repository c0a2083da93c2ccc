import { useEffect, useRef } from "react";
import "./views.css";

/** The answer of the confirm dialog. */
export type ConfirmChoice = "discard" | "cancel" | "save";

export interface ConfirmLabels {
  discard: string;
  save: string;
  cancel?: string;
}

export const defaultConfirmLabels: ConfirmLabels = Object.freeze({
  discard: "Don't Save",
  save: "Save",
  cancel: "Cancel",
});

export interface ConfirmDialogProps {
  message: string;
  onChoose: (choice: ConfirmChoice) => void;
  labels?: ConfirmLabels;
}

/**
 * A modal question with three answers. The save button takes the focus, so
 * Enter chooses it; a mouse-down outside the box cancels; Escape does nothing.
 */
export function ConfirmDialog({
  message,
  onChoose,
  labels = defaultConfirmLabels,
}: ConfirmDialogProps) {
  const saveRef = useRef<HTMLButtonElement>(null);
  useEffect(() => saveRef.current?.focus(), []);
  return (
    <div
      className="modal-scrim"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onChoose("cancel");
      }}
    >
      <div
        className="modal"
        role="dialog"
        aria-modal="true"
        onMouseDown={(e) => e.stopPropagation()}
      >
        <div className="modal-msg">{message}</div>
        <div className="modal-actions">
          <button type="button" className="btn" onClick={() => onChoose("discard")}>
            {labels.discard}
          </button>
          <div className="modal-spacer" />
          <button type="button" className="btn" onClick={() => onChoose("cancel")}>
            {labels.cancel ?? "Cancel"}
          </button>
          <button
            type="button"
            className="btn primary"
            ref={saveRef}
            onClick={() => onChoose("save")}
          >
            {labels.save}
          </button>
        </div>
      </div>
    </div>
  );
}
