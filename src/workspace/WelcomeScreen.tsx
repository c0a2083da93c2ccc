import { useState, type DragEvent } from "react";
import { relativeTime } from "../common/format";
import { formatShortcut, hasNativeFrame } from "../common/platform";
import type { RecentProject } from "../common/wire";
import { dragRegion } from "../common/dragRegion";
import { RecentFileIcon, RecentFolderIcon } from "./icons";
import { TrafficLights } from "./TrafficLights";
import "./views.css";

/**
 * The recent projects in the order to list them, and the calls for the two open
 * buttons, a click on a recent entry, and a drop of files or folders (never empty).
 */
export interface WelcomeScreenProps {
  recents: readonly RecentProject[];
  onOpenFile: () => void;
  onOpenFolder: () => void;
  onOpenRecent: (entry: RecentProject) => void;
  onDropPaths: (paths: string[]) => void;
}

/** The full path the environment gives a dropped file, else its bare name. */
function droppedPaths(e: DragEvent): string[] {
  return [...e.dataTransfer.files]
    .map((f) => (f as File & { path?: string }).path || f.name)
    .filter((p) => p !== "");
}

/** A recent entry's second line: its path, then its file count when that is known. */
export function recentPathText(entry: RecentProject): string {
  return entry.fileCount === undefined ? entry.path : `${entry.path} · ${entry.fileCount} files`;
}

/** The face of an empty window: open actions, recent projects and a drop area. */
export function WelcomeScreen(props: WelcomeScreenProps) {
  const { recents, onOpenFile, onOpenFolder, onOpenRecent, onDropPaths } = props;
  const [dragOver, setDragOver] = useState(false);
  return (
    <div className="window">
      {!hasNativeFrame() && (
        <div className="titlebar no-border" {...dragRegion}>
          <TrafficLights />
          <div className="titlebar-title" {...dragRegion} />
          <div className="titlebar-spacer" />
        </div>
      )}
      <div
        className={dragOver ? "welcome drag-over" : "welcome"}
        onDragOver={(e) => {
          e.preventDefault();
          setDragOver(true);
        }}
        onDragLeave={() => setDragOver(false)}
        onDrop={(e) => {
          e.preventDefault();
          setDragOver(false);
          const paths = droppedPaths(e);
          if (paths.length > 0) onDropPaths(paths);
        }}
      >
        <div className="welcome-logo">Tavro</div>
        <div className="welcome-tagline">
          Open a markdown file, or a folder to work on as a project.
        </div>
        <div className="welcome-actions">
          <button type="button" className="btn primary" onClick={onOpenFile}>
            Open file… <span className="kbd">{formatShortcut("Mod+O")}</span>
          </button>
          <button type="button" className="btn" onClick={onOpenFolder}>
            Open folder as project… <span className="kbd">{formatShortcut("Shift+Mod+O")}</span>
          </button>
        </div>
        <div className="recents">
          <div className="recents-title">RECENT PROJECTS</div>
          {recents.length === 0 ? (
            <div className="recents-empty">Nothing yet — open a file or folder to begin.</div>
          ) : (
            recents.map((entry, i) => (
              <button
                type="button"
                key={entry.path}
                className={i === 0 ? "recent first" : "recent"}
                onClick={() => onOpenRecent(entry)}
              >
                {entry.isFile ? (
                  <RecentFileIcon accent={i === 0} />
                ) : (
                  <RecentFolderIcon accent={i === 0} />
                )}
                <span className="recent-body">
                  <span className="recent-name">{entry.name}</span>
                  <span className="recent-path">{recentPathText(entry)}</span>
                </span>
                <span className="recent-when">{relativeTime(entry.openedAt)}</span>
              </button>
            ))
          )}
        </div>
      </div>
      <div className="welcome-drop-hint">or drop a file or folder here</div>
    </div>
  );
}
