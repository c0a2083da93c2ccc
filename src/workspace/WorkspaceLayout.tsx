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

export interface WorkspaceLayoutProps {
  root: TreeNode | null;
  docs: readonly OpenDocument[];
  activePath: string | null;
  activeDoc: OpenDocument | null;
  dirtyPaths: ReadonlySet<string>;
  mode: EditorMode;
  textWidth: TextWidth;
  onTextWidth: (value: TextWidth) => void;
  saveStatus: SaveStatus;
  /** The shown document's counts, which change with every key press. */
  counts: Readable<DocumentCounts>;
  sidebarCollapsed: boolean;
  onToggleSidebar: () => void;
  onSelectTab: (path: string) => void;
  onCloseTab: (path: string) => void;
  /** A click on a file of the tree. */
  onSelectTreeFile: (path: string) => void;
  /** Holds the tree's handle while the sidebar is shown. */
  sidebarRef: Ref<FileTreeHandle>;
  sidebarActions: TreeActions;
  editorRef: Ref<EditorHandle>;
  /** A change of the open document `id`, as the editor reports it. */
  onChange: (id: string, change: DocumentChange) => void;
  onCounts: (counts: DocumentCounts) => void;
  onSave: () => void;
  onToggleMode: (mode: EditorMode) => void;
  onExport: (kind: ExportKind) => void;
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
export function WorkspaceLayout(props: WorkspaceLayoutProps) {
  const { root, activeDoc, mode, textWidth } = props;
  const editorArea = activeDoc ? (
    <div className="editor-scroll" data-width={textWidth}>
      <Editor
        ref={props.editorRef}
        docKey={activeDoc.id}
        value={activeDoc.text}
        saved={activeDoc.saved}
        mode={mode}
        editable={activeDoc.writable}
        onChange={(change) => props.onChange(activeDoc.id, change)}
        onCounts={props.onCounts}
        onSave={props.onSave}
      />
    </div>
  ) : (
    <div className="empty-doc">Select a file from the sidebar to start reading.</div>
  );
  const statusBar = activeDoc && (
    <CountedStatusBar
      counts={props.counts}
      status={props.saveStatus}
      mode={mode}
      textWidth={textWidth}
      onTextWidth={props.onTextWidth}
      onExport={props.onExport}
    />
  );
  const modeToggle = <ViewModeToggle mode={mode} onChange={props.onToggleMode} />;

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
        {!props.sidebarCollapsed && (
          <FileTree
            ref={props.sidebarRef}
            root={root}
            selectedPath={props.activePath}
            onSelect={props.onSelectTreeFile}
            actions={props.sidebarActions}
            top={
              <div className="sidebar-top" {...dragRegion}>
                <TrafficLights />
                <SidebarButton title="Hide sidebar" onClick={props.onToggleSidebar} />
              </div>
            }
          />
        )}
        <div className="main">
          <div className="tabs" {...dragRegion}>
            {props.sidebarCollapsed && (
              <div className="tabs-toggle">
                <SidebarButton title="Show sidebar" onClick={props.onToggleSidebar} />
              </div>
            )}
            <TabStrip
              docs={props.docs}
              activePath={props.activePath}
              dirtyPaths={props.dirtyPaths}
              onSelect={props.onSelectTab}
              onClose={props.onCloseTab}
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
