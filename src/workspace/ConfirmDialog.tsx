import { useRef } from "react";
import { createPortal } from "react-dom";
import { cycleFocus, useModal } from "./modal";
import type { ConfirmChoice, ConfirmLabels } from "../common/types";
import "./views.css";

/** The answers' labels when none are given: "Don't Save", "Save" and "Cancel". Frozen. */
export const defaultConfirmLabels: ConfirmLabels = Object.freeze({
  discard: "Don't Save",
  save: "Save",
  cancel: "Cancel",
});

/**
 * The question, the call that takes the answer (once per click; "cancel" also for a
 * mouse-down outside the box), and the buttons' labels, `defaultConfirmLabels` when absent.
 */
export interface ConfirmDialogProps {
  message: string;
  onChoose: (choice: ConfirmChoice) => void;
  labels?: ConfirmLabels;
}

/**
 * A modal question with three answers. The save button takes the focus, so
 * Enter chooses it; a mouse-down outside the box cancels; Escape does nothing.
 * Shown over the whole page (a child of the body): while it is, the rest of
 * the page is inert and the focus stays inside the box, Tab and Shift+Tab
 * cycling through its buttons. The focus then returns to where it was.
 */
export function ConfirmDialog({
  message,
  onChoose,
  labels = defaultConfirmLabels,
}: ConfirmDialogProps) {
  const scrimRef = useRef<HTMLDivElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const saveRef = useRef<HTMLButtonElement>(null);
  useModal(scrimRef, boxRef, saveRef);
  return createPortal(
    <div
      className="modal-scrim"
      ref={scrimRef}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onChoose("cancel");
      }}
    >
      <div
        className="modal"
        role="dialog"
        aria-modal="true"
        ref={boxRef}
        onMouseDown={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          if (cycleFocus(e.currentTarget, e.nativeEvent)) e.preventDefault();
        }}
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
    </div>,
    document.body,
  );
}
