// The window: one state shared by its features, and the features joined.
// To add a feature: write its module here (its slice of the state, the
// slice's start values, and what it does: actions, start, subscriptions),
// add the slice to `WindowState` (../state.ts) and to `initialWindowState`
// below, and create it in `createWindow` and list it in `features`.
import type { Backend, Unsubscribe } from "../../backend";
import { createStore } from "../../common/store";
import type { FileTreeHandle } from "../../common/types";
import type { EditorHandle } from "../../editor";
import { createActionGate, isActionId, repeatWindowMs, type ActionId } from "../actions";
import { createLiveText } from "../liveText";
import type { WindowState } from "../state";
import { createDocuments, initialDocumentsState } from "./documents";
import { createExports } from "./exports";
import type { Feature, FeatureEnv } from "./feature";
import { createFolder, initialFolderState } from "./folder";
import { createFrame, initialFrameState } from "./frame";
import { createOpening, initialOpeningState } from "./opening";
import { createSettings, initialSettingsState } from "./settings";
import { createUpdates, initialUpdatesState } from "./updates";

/** The start values of every feature's slice; frozen, so changes always make a new state. */
export const initialWindowState: WindowState = Object.freeze({
  ...initialFolderState,
  ...initialDocumentsState,
  ...initialSettingsState,
  ...initialFrameState,
  ...initialOpeningState,
  ...initialUpdatesState,
});

/** The views' handles the window reads on demand; each is null while its view is not shown. */
export interface WindowHandles {
  editor(): EditorHandle | null;
  tree(): FileTreeHandle | null;
}

/**
 * Makes a window: its store, its features joined, and the action dispatch. Nothing runs and
 * nothing is subscribed until `start` and `subscriptions` are called.
 */
export function createWindow(backend: Backend, handles: WindowHandles) {
  const store = createStore<WindowState>(initialWindowState);
  // The shown document's text is taken in from the editor before anything
  // reads or changes the state.
  const live = createLiveText(store);
  const env: FeatureEnv = {
    backend,
    state() {
      live.flush();
      return store.get();
    },
    update(change) {
      live.flush();
      store.update(change);
    },
    watch(select, effect) {
      let last = select(store.get());
      effect(last);
      return store.subscribe(() => {
        const next = select(store.get());
        if (Object.is(next, last)) return;
        last = next;
        effect(next);
      });
    },
    editor: handles.editor,
    tree: handles.tree,
  };

  // Closing writes through the document flows, which are made below.
  const frame = createFrame(env, () => documents);
  // The folder flows hand documents over to the document flows, which are made just below.
  const folder = createFolder(env, () => ({
    showToast: frame.showToast,
    loadDocument: documents.loadDocument,
    openFile: documents.openFile,
    openTab: documents.openTab,
  }));
  const settings = createSettings(env, { showToast: frame.showToast });
  const documents = createDocuments(env, live, {
    askConfirm: frame.confirm.askConfirm,
    showToast: frame.showToast,
    addRecent: folder.addRecent,
    openFolder: folder.openFolder,
  });
  const opening = createOpening(env, {
    openFile: documents.openFile,
    openTab: documents.openTab,
    openFolder: folder.openFolder,
    newUntitled: documents.newUntitled,
    pickFile: documents.open,
    pickFolder: documents.openFolder,
    showSettings: settings.showDialog,
  });
  const exports = createExports(env);
  // In this order the native events are subscribed to: "menu" (below), then
  // "settings-changed", "fs-changed", the dropped files, "open-paths" and the
  // close request.
  const updates = createUpdates(env);
  const features: Feature[] = [settings, folder, opening, frame, documents, exports, updates];

  // Each feature answers its own action ids.
  const actions: Partial<Record<ActionId, () => void>> = Object.assign(
    {},
    ...features.map((f) => f.actions ?? {}),
  );
  const gate = createActionGate();
  const dispatchAction = (id: string) => {
    if (!gate.acceptAction(id, repeatWindowMs(id))) return;
    if (isActionId(id)) actions[id]?.();
  };

  return {
    store,
    dispatchAction,
    frame,
    folder,
    settings,
    documents,
    exports,
    opening,
    updates,
    /** Starts every feature; returns what stops them. */
    start(): () => void {
      const stops = features.map((f) => f.start?.());
      return () => stops.forEach((stop) => stop?.());
    },
    /** The native events the window listens to while its page is up. */
    subscriptions(): Promise<Unsubscribe>[] {
      return [
        backend.listenMenu(dispatchAction),
        ...features.flatMap((f) => f.subscribe?.() ?? []),
      ];
    },
  };
}

/** A window as `createWindow` makes it. */
export type AppWindow = ReturnType<typeof createWindow>;
