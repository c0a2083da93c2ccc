import type { OpenDocument } from "../common/types";
import { dragRegion } from "../common/dragRegion";
import "./views.css";

/**
 * The open documents in tab order, the active one's path, which have unsaved text,
 * and the calls for a click on a tab or on its close button.
 */
export interface TabStripProps {
  docs: readonly OpenDocument[];
  activePath: string | null;
  /** Paths whose text differs from the saved text. */
  dirtyPaths: ReadonlySet<string>;
  onSelect: (path: string) => void;
  onClose: (path: string) => void;
}

/** One tab per open document; a tab with unsaved changes has no close button. */
export function TabStrip({ docs, activePath, dirtyPaths, onSelect, onClose }: TabStripProps) {
  return (
    <div className="tabstrip" role="tablist" {...dragRegion}>
      {docs.map((doc) => {
        const active = doc.path === activePath;
        return (
          <div
            key={doc.path}
            className={active ? "tab active" : "tab"}
            role="tab"
            aria-selected={active}
            onClick={() => onSelect(doc.path)}
          >
            <span className="tab-name">{doc.name}</span>
            {dirtyPaths.has(doc.path) ? (
              <span className="tab-dot" title="Unsaved changes" />
            ) : (
              <button
                type="button"
                className="tab-close"
                title="Close"
                onClick={(e) => {
                  e.stopPropagation();
                  onClose(doc.path);
                }}
              >
                ×
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
