// The window's folder and the recent projects: opening a folder as the
// window's project, the recent-projects list, opening recent or dropped
// items, the file tree's actions and the answer to changes on disk.
import type { OpenDocument } from "../../../common/types";
import type { RecentProject, TreeNode } from "../../../common/wire";
import * as flows from "../../folderFlows";
import { isEmptyWindow } from "../../state";
import { feature, painted, run, type FeatureEnv } from "../feature";

/** The folder feature's slice of the window's state. */
export interface FolderState {
  recents: RecentProject[];
  root: TreeNode | null;
  /** The project's folder can no longer be read (deleted or moved away): its tree shows empty. */
  rootGone: boolean;
}

/** No project and no recent projects, until they are loaded. */
export const initialFolderState: FolderState = { recents: [], root: null, rootGone: false };

/** The document flows the folder flows hand over to. */
export interface FolderDeps {
  showToast(text: string): void;
  loadDocument(path: string): Promise<OpenDocument>;
  openFile(path: string): Promise<void>;
  openTab(path: string): Promise<void>;
}

/**
 * The folder feature: the project's tree, the recent projects (loaded at start, and again on
 * focus while the welcome screen shows), the tree's file actions and the answer to changes on disk.
 * `deps` is read only when used.
 */
export function createFolder(env: FeatureEnv, deps: () => FolderDeps) {
  const ctx: flows.FolderContext = {
    bridge: env.backend,
    state: env.state,
    update: env.update,
    showToast: (text) => deps().showToast(text),
    loadDocument: (path) => deps().loadDocument(path),
    openFile: (path) => deps().openFile(path),
    openTab: (path) => deps().openTab(path),
    painted,
    now: () => Date.now(),
    timers: {
      set: (runLater, ms) => setTimeout(runLater, ms),
      clear: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
    },
  };
  const changes = flows.createChangeHandler(ctx);
  return feature({
    /** Opens a folder as this window's project; a failure is handed to the caller. */
    openFolder: (path: string) => flows.openFolder(ctx, path),
    addRecent(path: string, name: string, isFile: boolean): void {
      flows.addRecent(ctx, path, name, isFile).catch(() => undefined);
    },
    openRecent: (entry: RecentProject) => run(flows.openRecent(ctx, entry).catch(() => undefined)),
    openDropped: (paths: string[]) => run(flows.openDropped(ctx, paths).catch(() => undefined)),
    refreshTree: () => flows.refreshTree(ctx),
    treeActions: flows.treeActions(ctx),
    handleFsChanged: changes.handleFsChanged,
    subscribe: () => [
      env.backend.listenFsChanged(changes.handleFsChanged),
      // Files dropped from another program reach the page here, with their
      // paths; only the welcome screen takes a drop.
      env.backend.listenDroppedFiles((paths) => {
        if (isEmptyWindow(env.state())) run(flows.openDropped(ctx, paths).catch(() => undefined));
      }),
    ],
    start() {
      let up = true;
      env.backend.loadRecents().then(
        (recents) => up && env.update((s) => ({ ...s, recents })),
        () => undefined,
      );
      const onFocus = () => run(flows.reloadRecents(ctx).catch(() => undefined));
      window.addEventListener("focus", onFocus);
      return () => {
        up = false;
        window.removeEventListener("focus", onFocus);
        changes.dispose();
      };
    },
  });
}
