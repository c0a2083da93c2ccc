// The update notice in the window's lower right corner: what the window's
// update controller is doing, with its progress and the buttons that answer it.
import { useEffect } from "react";
import type { UpdateStatus } from "../common/types";
import "./updateToast.css";

/** The update controller's status and the calls behind the toast's buttons. */
export interface UpdateToastProps {
  status: UpdateStatus;
  onInstall: () => void;
  onRestart: () => void;
  onDismiss: () => void;
}

/** How long the up-to-date and not-set-up notices stay before they close themselves. */
export const upToDateHideMs = 4000;

interface Button {
  label: string;
  onClick: () => void;
  primary?: boolean;
}

interface Shown {
  title: string;
  message: string;
  /** The bar's percentage, null for a bar without a known end; absent for no bar. */
  bar?: number | null;
  buttons: Button[];
}

const availableMessage = "Download and install it now? You can keep working meanwhile.";

function shown(status: UpdateStatus, p: UpdateToastProps): Shown | null {
  const later: Button = { label: "Later", onClick: p.onDismiss };
  const restart: Button = { label: "Restart", onClick: p.onRestart, primary: true };
  switch (status.kind) {
    case "idle":
      return null;
    case "checking":
      return { title: "Checking for updates…", message: "", buttons: [] };
    case "upToDate":
      return { title: "Tavro is up to date", message: "", buttons: [] };
    case "notSetUp":
      return { title: "Updates are not set up in this build.", message: "", buttons: [] };
    case "available":
      return {
        title: `Tavro ${status.version} is available`,
        message: status.notes?.trim() || availableMessage,
        buttons: [later, { label: "Install", onClick: p.onInstall, primary: true }],
      };
    case "downloading":
      return {
        title: "Downloading update…",
        message: status.percent === null ? "" : `${status.percent}%`,
        bar: status.percent,
        buttons: [],
      };
    case "installed":
      return {
        title: `Tavro ${status.version} is installed`,
        message: "Restart to start using it. Unsaved changes will be prompted for first.",
        buttons: [later, restart],
      };
    case "error":
      return {
        title: "Update failed",
        message: status.message,
        buttons: [{ label: "Dismiss", onClick: p.onDismiss }],
      };
  }
}

/**
 * Shows the update status, with a progress bar while downloading; nothing when idle.
 * Install, Restart and Later or Dismiss call their callbacks; the up-to-date and
 * not-set-up notices call `onDismiss` themselves after `upToDateHideMs`.
 */
export function UpdateToast(props: UpdateToastProps) {
  const { status, onDismiss } = props;
  useEffect(() => {
    if (status.kind !== "upToDate" && status.kind !== "notSetUp") return;
    const timer = setTimeout(onDismiss, upToDateHideMs);
    return () => clearTimeout(timer);
  }, [status.kind, onDismiss]);

  const view = shown(status, props);
  if (!view) return null;
  return (
    <div className="update-toast" role="status" aria-live="polite">
      <div className="update-toast-title">{view.title}</div>
      {view.message && <div className="update-toast-msg">{view.message}</div>}
      {view.bar !== undefined && (
        <div className={view.bar === null ? "update-toast-bar indeterminate" : "update-toast-bar"}>
          <span style={view.bar === null ? undefined : { width: `${view.bar}%` }} />
        </div>
      )}
      {view.buttons.length > 0 && (
        <div className="update-toast-actions">
          {view.buttons.map((b) => (
            <button
              key={b.label}
              type="button"
              className={b.primary ? "btn primary" : "btn"}
              onClick={b.onClick}
            >
              {b.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
