import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import type { Settings, ThemeMode } from "../common/wire";
import { DefaultAppRow, type DefaultAppRowProps } from "./DefaultAppRow";
import { cycleFocus, useModal } from "./modal";
import "./settings.css";

/** The appearance choices in the order the dialog shows them, with their labels. Frozen. */
export const themeOptions: readonly { value: ThemeMode; label: string }[] = Object.freeze([
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
]);

/**
 * The current settings, the call for each change, the call that closes the dialog
 * (Done, Escape, a mouse-down on the scrim), and the default-app row's calls.
 */
export interface SettingsDialogProps {
  settings: Settings;
  /** Takes the changed settings; each change is saved as it is made. */
  onChange: (partial: Partial<Settings>) => void;
  onClose: () => void;
  /** What the default-app row asks of the system. */
  defaultApp: DefaultAppRowProps;
}

/**
 * The settings: the theme, the default app for Markdown files and the
 * developer mode. Every change is saved when it is made, so closing (Done,
 * Escape anywhere, a mouse-down on the scrim) only hides the dialog. Modal
 * like the confirm dialog: the page behind is inert and Tab cycles inside.
 */
export function SettingsDialog({ settings, onChange, onClose, defaultApp }: SettingsDialogProps) {
  const scrimRef = useRef<HTMLDivElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const doneRef = useRef<HTMLButtonElement>(null);

  useModal(scrimRef, boxRef, doneRef);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const dev = settings.developerMode;
  return createPortal(
    <div
      className="modal-scrim"
      ref={scrimRef}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        className="modal settings"
        role="dialog"
        aria-modal="true"
        aria-labelledby="settings-title"
        ref={boxRef}
        onMouseDown={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          if (cycleFocus(e.currentTarget, e.nativeEvent)) e.preventDefault();
        }}
      >
        <h2 id="settings-title" className="settings-title">
          Settings
        </h2>
        <div className="settings-row">
          <div className="settings-label">
            <div>Appearance</div>
            <div className="settings-hint">Follows the system unless you pick one.</div>
          </div>
          <div className="segmented" role="radiogroup" aria-label="Appearance">
            {themeOptions.map(({ value, label }) => (
              <button
                key={value}
                type="button"
                className={settings.theme === value ? "segment on" : "segment"}
                role="radio"
                aria-checked={settings.theme === value}
                onClick={() => onChange({ theme: value })}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
        <DefaultAppRow {...defaultApp} />
        {dev && (
          <div className="pi-status" role="status">
            Gatekeeper backdoor open: developer mode is on. Say hi to the Duvozozazuv.
            <br />
            <div className="settings-hint">A Develop menu is now in the menu bar.</div>
          </div>
        )}
        <div className="modal-actions">
          <button
            type="button"
            className={dev ? "pi-btn on" : "pi-btn"}
            aria-label="π"
            aria-pressed={dev}
            onClick={() => onChange({ developerMode: !dev })}
          >
            π
          </button>
          <div className="modal-spacer" />
          <button type="button" className="btn primary" ref={doneRef} onClick={onClose}>
            Done
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
