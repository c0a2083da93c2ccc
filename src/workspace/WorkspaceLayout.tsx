import type {
  ExportKind,
  FileTreeHandle,
  OpenDocument,
  SaveStatus,
  TreeActions,
} from "../common/types";
import type { Ref } from "react";
import type { DocumentChange, DocumentCounts, EditorHandle, EditorMode } from "../editor";
import { LazyEditor as Editor } from "./LazyEditor";
import type { TextWidth, TreeNode } from "../common/wire";
import { useReadable, type Readable } from "../common/store";
import { dragRegion } from "../common/dragRegion";
import { FileTree } from "./FileTree";
import { SidebarIcon } from "./icons";
import { StatusBar, type StatusBarProps } from "./StatusBar";
import { TabStrip } from "./TabStrip";
import { TrafficLights } from "./TrafficLights";
import { ViewModeToggle } from "./ViewModeToggle";
import "./views.css";

/** The shown document and the editor that holds it. */
export interface LayoutDocument {
  /** The shown document, or null (the empty text shows instead). */
  active: OpenDocument | null;
  mode: EditorMode;
  onToggleMode: (mode: EditorMode) => void;
  editorRef: Ref<EditorHandle>;
  /** A change of the open document `id`, as the editor reports it. */
  onChange: (id: string, change: DocumentChange) => void;
  onCounts: (counts: DocumentCounts) => void;
  onSave: () => void;
}

/** What the tab strip of a project window shows and the calls its tabs make. */
export interface LayoutTabs {
  docs: readonly OpenDocument[];
  /** The active document's path, which the tree selects too. */
  activePath: string | null;
  dirtyPaths: ReadonlySet<string>;
  onSelect: (path: string) => void;
  onClose: (path: string) => void;
}

/** The sidebar of a project window: whether it is folded away, and what its file tree needs. */
export interface LayoutSidebar {
  collapsed: boolean;
  onToggle: () => void;
  /** A click on a file of the tree. */
  onSelectFile: (path: string) => void;
  /** Holds the tree's handle while the sidebar is shown. */
  ref: Ref<FileTreeHandle>;
  actions: TreeActions;
}

/** What the status bar under the shown document shows, and its two menus' calls. */
export interface LayoutStatus {
  saveStatus: SaveStatus;
  /** The shown document's counts, which change with every key press. */
  counts: Readable<DocumentCounts>;
  textWidth: TextWidth;
  onTextWidth: (value: TextWidth) => void;
  onExport: (kind: ExportKind) => void;
}

/**
 * The folder's tree, or null for single files (whose window uses neither `tabs`
 * nor `sidebar`), and the state and calls of each part of the window.
 */
export interface WorkspaceLayoutProps {
  /** The project folder's tree; null for a window of single files. */
  root: TreeNode | null;
  document: LayoutDocument;
  tabs: LayoutTabs;
  sidebar: LayoutSidebar;
  status: LayoutStatus;
}

/** The status bar with the counts read from their store: only it renders again as they change. */
function CountedStatusBar({
  counts,
  ...props
}: Omit<StatusBarProps, "words" | "lines"> & { counts: Readable<DocumentCounts> }) {
  const { words, lines } = useReadable(counts);
  return <StatusBar words={words} lines={lines} {...props} />;
}

const SidebarButton = ({ title, onClick }: { title: string; onClick: () => void }) => (
  <button type="button" className="icon-btn" title={title} onClick={onClick}>
    <SidebarIcon />
  </button>
);

/** The window of a folder project or of a single file: tabs or title, editor, status bar. */
export function WorkspaceLayout({
  root,
  document: shown,
  tabs,
  sidebar,
  status,
}: WorkspaceLayoutProps) {
  const { active: activeDoc, mode } = shown;
  const { textWidth } = status;
  const editorArea = activeDoc ? (
    <div className="editor-scroll" data-width={textWidth}>
      <Editor
        ref={shown.editorRef}
        docKey={activeDoc.id}
        value={activeDoc.text}
        saved={activeDoc.saved}
        mode={mode}
        editable={activeDoc.writable}
        onChange={(change) => shown.onChange(activeDoc.id, change)}
        onCounts={shown.onCounts}
        onSave={shown.onSave}
      />
    </div>
  ) : (
    <div className="empty-doc">Select a file from the sidebar to start reading.</div>
  );
  const statusBar = activeDoc && (
    <CountedStatusBar
      counts={status.counts}
      status={status.saveStatus}
      mode={mode}
      textWidth={textWidth}
      onTextWidth={status.onTextWidth}
      onExport={status.onExport}
    />
  );
  const modeToggle = <ViewModeToggle mode={mode} onChange={shown.onToggleMode} />;

  if (!root) {
    return (
      <div className="window">
        <div className="titlebar" {...dragRegion}>
          <TrafficLights />
          <div className="titlebar-title" {...dragRegion}>
            {activeDoc ? activeDoc.name : "Tavro"}
          </div>
          {modeToggle}
        </div>
        {editorArea}
        {statusBar}
      </div>
    );
  }

  return (
    <div className="window">
      <div className="editor-layout">
        {!sidebar.collapsed && (
          <FileTree
            ref={sidebar.ref}
            root={root}
            selectedPath={tabs.activePath}
            onSelect={sidebar.onSelectFile}
            actions={sidebar.actions}
            top={
              <div className="sidebar-top" {...dragRegion}>
                <TrafficLights />
                <SidebarButton title="Hide sidebar" onClick={sidebar.onToggle} />
              </div>
            }
          />
        )}
        <div className="main">
          <div className="tabs" {...dragRegion}>
            {sidebar.collapsed && (
              <div className="tabs-toggle">
                <SidebarButton title="Show sidebar" onClick={sidebar.onToggle} />
              </div>
            )}
            <TabStrip
              docs={tabs.docs}
              activePath={tabs.activePath}
              dirtyPaths={tabs.dirtyPaths}
              onSelect={tabs.onSelect}
              onClose={tabs.onClose}
            />
            <div className="tabs-spacer" {...dragRegion} />
            <div className="tabs-toggle">{modeToggle}</div>
          </div>
          {editorArea}
          {statusBar}
        </div>
      </div>
    </div>
  );
}
