import type { Ref } from "react";
import type { EditorHandle, EditorMode } from "../editor";
import { LazyEditor as Editor } from "./LazyEditor";
import type { TextWidth, TreeNode } from "../app/records";
import type { OpenDocument, SaveStatus } from "../app/state";
import { dragRegion } from "./dragRegion";
import { SidebarIcon } from "./icons";
import { StatusBar } from "./StatusBar";
import { TabStrip } from "./TabStrip";
import { TrafficLights } from "./TrafficLights";
import type { ExportKind } from "./types";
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
  words: number;
  lines: number;
  sidebarCollapsed: boolean;
  onToggleSidebar: () => void;
  onSelectTab: (path: string) => void;
  onCloseTab: (path: string) => void;
  editorRef: Ref<EditorHandle>;
  onChangeText: (text: string) => void;
  onSave: () => void;
  onToggleMode: (mode: EditorMode) => void;
  onExport: (kind: ExportKind) => void;
}

/** The window of a folder project or of a single file: tabs or title, editor, status bar. */
export function WorkspaceLayout(props: WorkspaceLayoutProps) {
  const { root, activeDoc, mode, textWidth } = props;
  const editorArea = activeDoc ? (
    <div className="editor-scroll" data-width={textWidth}>
      <Editor
        ref={props.editorRef}
        docKey={activeDoc.id}
        value={activeDoc.text}
        mode={mode}
        editable={activeDoc.writable}
        onChange={props.onChangeText}
        onSave={props.onSave}
      />
    </div>
  ) : (
    <div className="empty-doc">Select a file from the sidebar to start reading.</div>
  );
  const statusBar = activeDoc && (
    <StatusBar
      status={props.saveStatus}
      words={props.words}
      lines={props.lines}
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

  // The file tree of the folder takes its place at the left of `main` while
  // the sidebar is shown.
  return (
    <div className="window">
      <div className="editor-layout">
        <div className="main">
          <div className="tabs" {...dragRegion}>
            {props.sidebarCollapsed && (
              <div className="tabs-toggle">
                <button
                  type="button"
                  className="icon-btn"
                  title="Show sidebar"
                  onClick={props.onToggleSidebar}
                >
                  <SidebarIcon />
                </button>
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
