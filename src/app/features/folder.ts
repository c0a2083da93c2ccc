// The window's folder and the recent projects. The folder flows (the file
// tree, opening recents and dropped items) join here; for now the window
// loads the recent projects for the welcome screen.
import type { RecentProject, TreeNode } from "../../common/records";
import { feature, type FeatureEnv } from "./feature";

export interface FolderState {
  recents: RecentProject[];
  root: TreeNode | null;
}

export const initialFolderState: FolderState = { recents: [], root: null };

export function createFolder(env: FeatureEnv) {
  return feature({
    // Keeping recents, showing a folder and opening recent or dropped items
    // are the folder flows' work; until they join, these do nothing.
    addRecent(_path: string, _name: string, _isFile: boolean): void {},
    openFolder(_path: string): void {},
    openPaths(_paths: string[]): void {},
    start() {
      let up = true;
      env.backend.loadRecents().then(
        (recents) => up && env.update((s) => ({ ...s, recents })),
        () => undefined,
      );
      return () => {
        up = false;
      };
    },
  });
}
