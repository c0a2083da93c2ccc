import type { ExportKind, SaveStatus } from "../common/types";
import { useEffect, useRef, useState } from "react";
import type { EditorMode } from "../editor";
import { formatShortcut } from "../common/platform";
import type { TextWidth } from "../common/wire";
import { WidthIcon } from "./icons";
import "./views.css";

/**
 * The text widths in the order the width menu lists them, with their labels; the
 * first stands in for a value not among them.
 */
export const textWidthOptions: ReadonlyArray<{ value: TextWidth; label: string }> = [
  { value: "narrow", label: "Narrow" },
  { value: "wide", label: "Wide" },
  { value: "full", label: "Full" },
];

/**
 * The bar's words for a save status; the edited and conflict texts name this
 * platform's save shortcut.
 */
export function saveStatusText(status: SaveStatus): string {
  switch (status) {
    case "saved":
      return "Saved";
    case "unsaved":
      return `Edited — ${formatShortcut("Mod+S")} to save`;
    case "saving":
      return "Saving…";
    case "readonly":
      return "Read-only";
    case "conflict":
      return `Changed on disk — ${formatShortcut("Mod+S")} to resolve`;
  }
}

/** The status dot's class for each save status; saving shows the unsaved colour. */
export const saveStatusDots: Record<SaveStatus, string> = {
  saved: "saved",
  unsaved: "unsaved",
  saving: "unsaved",
  readonly: "readonly",
  conflict: "conflict",
};

/**
 * The counts as the bar shows them: the words, singular for one, and the lines too
 * in source mode only.
 */
export function countsText(words: number, lines: number, mode: EditorMode): string {
  const wordText = `${words} ${words === 1 ? "word" : "words"}`;
  return mode === "code" ? `${wordText} · ${lines} lines` : wordText;
}

/**
 * The save status and counts to show, the chosen width, and the calls for a picked
 * width or export kind, each made once per choice after its menu has closed.
 */
export interface StatusBarProps {
  status: SaveStatus;
  words: number;
  lines: number;
  mode: EditorMode;
  textWidth: TextWidth;
  onTextWidth: (value: TextWidth) => void;
  onExport: (kind: ExportKind) => void;
}

type Popup = "width" | "export" | null;

/** Save status, counts, the text-width choice and the export menu. */
export function StatusBar(props: StatusBarProps) {
  const { status, words, lines, mode, textWidth, onTextWidth, onExport } = props;
  const [popup, setPopup] = useState<Popup>(null);
  const barRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (popup === null) return;
    const closeOutside = (e: MouseEvent) => {
      if (!barRef.current?.contains(e.target as Node)) setPopup(null);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [popup]);

  const toggle = (which: Exclude<Popup, null>) =>
    setPopup((open) => (open === which ? null : which));
  const current = textWidthOptions.find((o) => o.value === textWidth) ?? textWidthOptions[0];
  const exportItem = (kind: ExportKind, className: string, label: string) => (
    <button
      type="button"
      className={className}
      onClick={() => {
        setPopup(null);
        onExport(kind);
      }}
    >
      {label}
    </button>
  );

  return (
    <div className="statusbar" ref={barRef}>
      <div className="status-left">
        <span className={`status-dot ${saveStatusDots[status]}`} />
        {saveStatusText(status)}
      </div>
      <div className="status-right">
        <span>{countsText(words, lines, mode)}</span>
        <div className="status-pop">
          <button
            type="button"
            className="width-btn"
            title="Text width"
            onClick={() => toggle("width")}
          >
            <WidthIcon />
            {current.label}
          </button>
          {popup === "width" && (
            <div className="menu">
              {textWidthOptions.map((o) => (
                <button
                  type="button"
                  key={o.value}
                  className={o.value === textWidth ? "menu-item checked" : "menu-item"}
                  onClick={() => {
                    setPopup(null);
                    onTextWidth(o.value);
                  }}
                >
                  {o.label}
                </button>
              ))}
            </div>
          )}
        </div>
        <button type="button" className="export-btn" onClick={() => toggle("export")}>
          Export ▾
        </button>
      </div>
      {popup === "export" && (
        <div className="menu">
          {exportItem("pdf", "menu-item primary", "PDF…")}
          {exportItem("html", "menu-item", "HTML…")}
          <div className="menu-sep" />
          {exportItem("copy-html", "menu-item muted", "Copy as HTML")}
        </div>
      )}
    </div>
  );
}
