import { useCallback, useEffect, useRef, useState } from "react";
import { isMac } from "../common/platform";
import type { DefaultAppStatus } from "../common/wire";

/** The two calls the row makes to the system: one to read the status, one to change it. */
export interface DefaultAppRowProps {
  /** Asks the system whether and how Tavro can open Markdown files. */
  loadStatus: () => Promise<DefaultAppStatus>;
  /** Makes Tavro the default, or opens the system's settings for it; rejects with a text. */
  makeDefault: () => Promise<void>;
}

/** The row's hint: a failure's text first, then what the status says. */
export function defaultAppHint(status: DefaultAppStatus, error: string | null): string {
  if (error !== null) return error;
  if (status.isDefault === true) return "Tavro opens Markdown files.";
  if (status.method === "set")
    return `Open .md files in Tavro from ${isMac ? "Finder" : "the file manager"}.`;
  return "Windows lets you choose this in Settings › Default apps.";
}

/**
 * The settings dialog's row about which program opens Markdown files. It asks
 * for the status when it mounts and after every successful click; it shows
 * nothing until an answer arrives, when the status cannot be had, or when
 * the system offers no way ("none").
 */
export function DefaultAppRow({ loadStatus, makeDefault }: DefaultAppRowProps) {
  const [status, setStatus] = useState<DefaultAppStatus | null>(null);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);

  const refresh = useCallback(() => {
    loadStatus().then(
      (answer) => mounted.current && setStatus(answer),
      () => mounted.current && setStatus(null),
    );
  }, [loadStatus]);

  useEffect(() => {
    mounted.current = true;
    refresh();
    return () => {
      mounted.current = false;
    };
  }, [refresh]);

  if (status === null || status.method === "none") return null;

  const onClick = () => {
    setError(null);
    makeDefault().then(refresh, (failure: unknown) => {
      if (mounted.current) setError(String(failure));
    });
  };

  return (
    <div className="settings-row">
      <div className="settings-label">
        <div>Markdown files</div>
        <div className="settings-hint">{defaultAppHint(status, error)}</div>
      </div>
      {status.isDefault === true ? (
        <button type="button" className="btn" disabled>
          Default app
        </button>
      ) : (
        <button type="button" className="btn" onClick={onClick}>
          {status.method === "set" ? "Make Default" : "Choose Default App…"}
        </button>
      )}
    </div>
  );
}
