// The root of a window's page: it makes the window (its state and features,
// features/), starts them, and hands data and callbacks to the views.
import { useEffect, useLayoutEffect, useMemo, useRef } from "react";
import type { Backend, Unsubscribe } from "../backend";
import { useReadable } from "../common/store";
import type { FileTreeHandle } from "../common/types";
import type { EditorHandle } from "../editor";
import { baseName } from "../common/paths";
import { ConfirmDialog } from "../workspace/ConfirmDialog";
import { preloadEditor } from "../workspace/LazyEditor";
import { OpeningNotice } from "../workspace/OpeningNotice";
import { SettingsDialog } from "../workspace/SettingsDialog";
import { UpdateToast } from "../workspace/UpdateToast";
import { WelcomeScreen } from "../workspace/WelcomeScreen";
import { WorkspaceLayout } from "../workspace/WorkspaceLayout";
import { createWindow } from "./features";
import { useUpdater } from "./features/updates";
import { shortcutOutcome, zoomKeyAction } from "./keys";
import { activeDocOf, dirtyPathsOf, saveStatusOf } from "./state";

/** Subscribes at mount; an unsubscribe that arrives after unmount is called at once. */
function useSubscriptions(subscribe: () => Promise<Unsubscribe>[]): void {
  useEffect(() => {
    let mounted = true;
    const kept: Unsubscribe[] = [];
    for (const pending of subscribe())
      pending.then(
        (unsubscribe) => (mounted ? kept.push(unsubscribe) : unsubscribe()),
        (error: unknown) => console.error(error),
      );
    return () => {
      mounted = false;
      for (const unsubscribe of kept.splice(0)) unsubscribe();
    };
  }, [subscribe]);
}

/** The page root takes only its way outside; everything else it builds itself. */
export interface AppProps {
  /** The native side, or the demonstration workspace; chosen once when the page starts. */
  backend: Backend;
}

/**
 * The window's page: makes the window once per backend, starts its features and subscriptions,
 * wires the shortcut keys and renders the views from its state; all of it is undone on unmount.
 */
export function App({ backend }: AppProps) {
  const editorRef = useRef<EditorHandle>(null);
  const treeRef = useRef<FileTreeHandle | null>(null);
  const win = useMemo(
    () => createWindow(backend, { editor: () => editorRef.current, tree: () => treeRef.current }),
    [backend],
  );
  const { dispatchAction, documents, exports, frame, folder, settings } = win;
  const state = useReadable(win.store);

  // Started before the first paint rather than after it: the window's first
  // questions to the native side (settings, recent projects) are then
  // answered while the first frame is drawn, not only after it.
  useLayoutEffect(() => win.start(), [win]);

  // Only the window that won the day's claim checks by itself.
  const updater = useUpdater(win.updates, win.store, backend.native && state.updateClaimed);

  // The editor arrives as a module of its own: fetched once the window has
  // started, so it is there when the first document opens.
  useEffect(() => {
    const timer = setTimeout(preloadEditor, 0);
    return () => clearTimeout(timer);
  }, []);

  useSubscriptions(win.subscriptions);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const outcome = shortcutOutcome(e, {
        native: backend.native,
        developerMode: win.store.get().settings.developerMode,
      });
      if (outcome === null) return;
      e.preventDefault();
      if (outcome !== "swallow") dispatchAction(outcome);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [backend.native, win.store, dispatchAction]);

  // The zoom keys: inside the shell only, where the native side applies the
  // zoom; they act even on a key another listener already handled.
  useEffect(() => {
    if (!backend.native) return;
    const onKey = (e: KeyboardEvent) => {
      const action = zoomKeyAction(e);
      if (action === null) return;
      e.preventDefault();
      dispatchAction(action);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [backend.native, dispatchAction]);

  const defaultApp = useMemo(
    () => ({
      loadStatus: () => backend.defaultAppStatus(),
      makeDefault: () => backend.makeDefaultApp(),
    }),
    [backend],
  );

  const activeDoc = useMemo(
    () => activeDocOf(state.docs, state.activePath),
    [state.docs, state.activePath],
  );
  const dirtyPaths = useMemo(() => dirtyPathsOf(state.docs), [state.docs]);

  return (
    <div className="app" data-frame={backend.native ? "native" : "browser"}>
      {!state.root && !activeDoc ? (
        <WelcomeScreen
          recents={state.recents}
          onOpenFile={documents.open}
          onOpenFolder={documents.openFolder}
          onOpenRecent={folder.openRecent}
          onDropPaths={folder.openDropped}
        />
      ) : (
        <WorkspaceLayout
          root={state.root}
          document={{
            active: activeDoc,
            mode: state.mode,
            onToggleMode: documents.setMode,
            editorRef,
            onChange: documents.changed,
            onCounts: documents.showCounts,
            onSave: () => dispatchAction("save"),
          }}
          tabs={{
            docs: state.docs,
            activePath: state.activePath,
            dirtyPaths,
            onSelect: documents.selectTab,
            onClose: documents.closeTab,
          }}
          sidebar={{
            collapsed: state.sidebarCollapsed,
            onToggle: frame.toggleSidebar,
            onSelectFile: documents.openTreeFile,
            ref: treeRef,
            actions: folder.treeActions,
          }}
          status={{
            saveStatus: saveStatusOf(activeDoc, state.savingPaths, dirtyPaths),
            counts: documents.counts,
            textWidth: state.settings.textWidth,
            onTextWidth: (textWidth) => settings.updateSettings({ textWidth }),
            onExport: exports.exportDocument,
          }}
        />
      )}
      {state.opening !== null && <OpeningNotice name={baseName(state.opening)} />}
      {state.confirmRequest && (
        <ConfirmDialog
          message={state.confirmRequest.message}
          labels={state.confirmRequest.labels}
          onChoose={frame.confirm.resolveConfirm}
        />
      )}
      {state.toast !== null && (
        <div className="update-toast notice" role="alert">
          <div className="update-toast-title">{state.toast}</div>
        </div>
      )}
      {state.settingsOpen && (
        <SettingsDialog
          settings={state.settings}
          onChange={settings.updateSettings}
          onClose={settings.closeDialog}
          defaultApp={defaultApp}
        />
      )}
      <UpdateToast
        status={updater.status}
        onInstall={updater.install}
        onRestart={updater.restart}
        onDismiss={updater.dismiss}
      />
    </div>
  );
}
