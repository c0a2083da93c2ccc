import { useEffect } from "react";
import "./views.css";

/** Only the note's name: the notice has no callbacks and lasts as long as it is mounted. */
export interface OpeningNoticeProps {
  /** The name of the note being opened. */
  name: string;
}

// Keys and text input that would edit something; the page's shortcuts stay.
const swallowed = ["keydown", "keypress", "beforeinput", "paste", "drop"] as const;

/**
 * Shown while a note is read and first drawn: it says so over the window,
 * takes the mouse, and drops every key press, so that nothing typed meanwhile
 * lands in a note it was not typed for (the note shown before, or the new
 * one once it arrives).
 */
export function OpeningNotice({ name }: OpeningNoticeProps) {
  useEffect(() => {
    const drop = (e: Event) => {
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    for (const type of swallowed) window.addEventListener(type, drop, true);
    return () => {
      for (const type of swallowed) window.removeEventListener(type, drop, true);
    };
  }, []);
  return (
    <div className="opening-scrim">
      <div className="opening-note" role="status" aria-live="polite">
        Opening {name}…
      </div>
    </div>
  );
}
