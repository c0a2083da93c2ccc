// The root controller of a window's page. It holds the window's whole state,
// runs every flow and hands data and callbacks to the views.
import { useEffect, useMemo, useRef } from "react";
import type { DocumentCounts, EditorHandle, EditorMode } from "../editor";
import { ConfirmDialog } from "../workspace/ConfirmDialog";
import type { FileTreeHandle } from "../workspace/types";
import { preloadEditor } from "../workspace/LazyEditor";
import { WelcomeScreen } from "../workspace/WelcomeScreen";
import { WorkspaceLayout } from "../workspace/WorkspaceLayout";
import { createActionGate, isActionId, repeatWindowMs, type ActionId } from "./actions";
import { createConfirmQueue } from "./confirm";
import * as flows from "./flows";
import { shortcutOutcome } from "./keys";
import { createLiveText } from "./liveText";
import { isMac } from "../common/platform";
import type { Backend, Unsubscribe } from "../backend";
import type { Settings } from "../common/records";
import {
  activeDocOf,
  dirtyPathsOf,
  initialWindowState,
  saveStatusOf,
  windowTitle,
  type WindowState,
} from "./state";
import { createStore, useReadable } from "../common/store";
import { createToast } from "./toast";
import "./app.css";

/** A flow runs on by itself; a failure ends it and is only logged. */
function run(flow: Promise<unknown> | void): void {
  flow?.catch((error: unknown) => console.error(error));
}

/** Follows the theme on the page's root element: absent for "system". */
export function applyThemeAttribute(theme: Settings["theme"]): void {
  const root = document.documentElement;
  if (theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", theme);
}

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
  }, []);
}

export interface AppProps {
  /** The native side, or the demonstration workspace; chosen once when the page starts. */
  backend: Backend;
}

export function App({ backend }: AppProps) {
  const editorRef = useRef<EditorHandle>(null);
  const treeRef = useRef<FileTreeHandle | null>(null);

  const controller = useMemo(() => {
    const store = createStore<WindowState>(initialWindowState);
    // The shown document's text is taken in from the editor before anything
    // reads or changes the state.
    const live = createLiveText(store);
    const setState = (change: (s: WindowState) => WindowState) => {
      live.flush();
      store.update(change);
    };
    const counts = createStore<DocumentCounts>({ words: 0, lines: 0 });
    const gate = createActionGate();
    const confirm = createConfirmQueue((request) =>
      setState((s) => ({ ...s, confirmRequest: request })),
    );
    const toast = createToast((text) => setState((s) => ({ ...s, toast: text })));
    let untitledCounter = 0;
    const ctx: flows.FlowContext = {
      bridge: backend,
      isNative: () => backend.native,
      state: () => {
        live.flush();
        return store.get();
      },
      update: setState,
      askConfirm: confirm.askConfirm,
      showToast: (text) => toast.showToast(text),
      nextUntitledNumber: () => ++untitledCounter,
      treeHandle: () => treeRef.current,
      // Recent projects and folders are kept by the folder flows.
      addRecent: () => undefined,
      openFolder: () => undefined,
    };

    const setMode = (mode: EditorMode) => setState((s) => ({ ...s, mode }));

    const actions: Record<ActionId, () => void> = {
      new: () => run(flows.handleNew(ctx)),
      new_folder: () => flows.handleNewFolder(ctx),
      open: () => run(flows.handleOpen(ctx)),
      open_folder: () => run(flows.handleOpenFolder(ctx)),
      save: () => run(flows.saveActive(ctx)),
      save_as: () => run(flows.saveActiveAs(ctx)),
      close: () => run(backend.closeWindow()),
      // Exports, updates, the settings dialog and zoom join with their own flows.
      export_pdf: () => undefined,
      export_html: () => undefined,
      export_copy: () => undefined,
      check_updates: () => undefined,
      settings: () => undefined,
      zoom_in: () => undefined,
      zoom_out: () => undefined,
      zoom_reset: () => undefined,
      find: () => editorRef.current?.openSearch(),
      find_next: () => editorRef.current?.findNext(),
      find_prev: () => editorRef.current?.findPrevious(),
      toggle_mode: () =>
        setState((s) => ({ ...s, mode: s.mode === "rendered" ? "code" : "rendered" })),
      toggle_sidebar: () => setState((s) => ({ ...s, sidebarCollapsed: !s.sidebarCollapsed })),
    };

    const dispatchAction = (id: string) => {
      if (!gate.acceptAction(id, repeatWindowMs(id))) return;
      if (isActionId(id)) actions[id]();
    };

    const updateSettings = (partial: Partial<Settings>) => {
      const next = { ...store.get().settings, ...partial };
      setState((s) => ({ ...s, settings: next }));
      // The native side spreads the saved record to every window; a failed save is not shown.
      backend.saveSettings(next).catch(() => undefined);
    };

    return {
      store,
      setState,
      live,
      counts,
      ctx,
      confirm,
      toast,
      dispatchAction,
      updateSettings,
      setMode,
      showToast: toast.showToast,
    };
  }, []);
  const { ctx, dispatchAction, setState } = controller;
  const state = useReadable(controller.store);

  useEffect(() => {
    let mounted = true;
    backend.loadSettings().then(
      (settings) => mounted && setState((s) => ({ ...s, settings })),
      () => undefined,
    );
    backend.loadRecents().then(
      (recents) => mounted && setState((s) => ({ ...s, recents })),
      () => undefined,
    );
    return () => {
      mounted = false;
      controller.toast.dispose();
    };
  }, [controller]);

  useEffect(() => applyThemeAttribute(state.settings.theme), [state.settings.theme]);

  // The editor arrives as a module of its own: fetched once the window has
  // started, so it is there when the first document opens.
  useEffect(() => {
    const timer = setTimeout(preloadEditor, 0);
    return () => clearTimeout(timer);
  }, []);

  useSubscriptions(() => [
    backend.listenMenu(dispatchAction),
    backend.listenSettingsChanged((settings) => setState((s) => ({ ...s, settings }))),
    backend.enableDragRegions(),
  ]);

  useEffect(() => {
    // Inside the shell on macOS the menu's accelerators deliver these actions.
    if (backend.native && isMac) return;
    const onKey = (e: KeyboardEvent) => {
      const outcome = shortcutOutcome(e, {
        native: backend.native,
        developerMode: controller.store.get().settings.developerMode,
      });
      if (outcome === null) return;
      e.preventDefault();
      if (outcome !== "swallow") dispatchAction(outcome);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dispatchAction]);

  const activeDoc = useMemo(
    () => activeDocOf(state.docs, state.activePath),
    [state.docs, state.activePath],
  );
  const dirtyPaths = useMemo(() => dirtyPathsOf(state.docs), [state.docs]);
  const title = windowTitle(activeDoc, dirtyPaths);

  useEffect(() => {
    document.title = title;
    backend.setWindowTitle(title).catch(() => undefined);
  }, [title]);

  return (
    <div className="app" data-frame={backend.native ? "native" : "browser"}>
      {!state.root && !activeDoc ? (
        <WelcomeScreen
          recents={state.recents}
          onOpenFile={() => run(flows.handleOpen(ctx))}
          onOpenFolder={() => run(flows.handleOpenFolder(ctx))}
          // Opening recent and dropped items belongs to the folder flows.
          onOpenRecent={() => undefined}
          onDropPaths={() => undefined}
        />
      ) : (
        <WorkspaceLayout
          root={state.root}
          docs={state.docs}
          activePath={state.activePath}
          activeDoc={activeDoc}
          dirtyPaths={dirtyPaths}
          mode={state.mode}
          textWidth={state.settings.textWidth}
          onTextWidth={(textWidth) => controller.updateSettings({ textWidth })}
          saveStatus={saveStatusOf(activeDoc, state.savingPaths, dirtyPaths)}
          counts={controller.counts}
          sidebarCollapsed={state.sidebarCollapsed}
          onToggleSidebar={() => setState((s) => ({ ...s, sidebarCollapsed: !s.sidebarCollapsed }))}
          onSelectTab={(path) => setState((s) => ({ ...s, activePath: path }))}
          onCloseTab={(path) => flows.closeTab(ctx, path)}
          editorRef={editorRef}
          onChange={(id, change) => controller.live.changed(id, change)}
          onCounts={(counts) => controller.counts.update(() => counts)}
          onSave={() => dispatchAction("save")}
          onToggleMode={controller.setMode}
          // Exports join with their own flow.
          onExport={() => undefined}
        />
      )}
      {state.confirmRequest && (
        <ConfirmDialog
          message={state.confirmRequest.message}
          labels={state.confirmRequest.labels}
          onChoose={controller.confirm.resolveConfirm}
        />
      )}
      {state.toast !== null && (
        <div className="update-toast notice" role="alert">
          <div className="update-toast-title">{state.toast}</div>
        </div>
      )}
    </div>
  );
}
