// Paths from outside the window: what its page address asks it to do first,
// the paths the native side hands it, and what it tells the native side
// about itself (its folder and saved documents, which it also watches) so
// that such paths find the right window.
import { parentDir } from "../../../common/paths";
import { isEmptyWindow } from "../../state";
import { openQuery } from "../documents/steps";
import {
  opensAsFile,
  readStartupQuery,
  routePaths,
  windowReport,
  type WindowReport,
} from "./steps";
import { run, feature, painted, type FeatureEnv } from "../feature";

/** The opening feature's slice of the window's state. */
export interface OpeningState {
  /** The path the start-up query is opening, until that open has ended. */
  startupOpen: string | null;
}

/** No start-up open in flight. */
export const initialOpeningState: OpeningState = { startupOpen: null };

/** What the opening flows take from the window's other features. */
export interface OpeningDeps {
  openFile(path: string): Promise<void>;
  openTab(path: string): Promise<void>;
  /** The folder flows' open; a seam until they join. */
  openFolder(path: string): void | Promise<void>;
  newUntitled(): void;
  /** The open dialogs, whose choice opens in this window. */
  pickFile(): void;
  pickFolder(): void;
  showSettings(): void;
}

/**
 * The opening feature: applies the start-up query once per page, routes paths handed in from
 * outside, and keeps the native side told of the window's folder and saved documents.
 */
export function createOpening(env: FeatureEnv, deps: OpeningDeps) {
  let queryApplied = false;
  // Which start of the page is current: a subscription that resolves after
  // its page was stopped does not call `window_ready`.
  let generation = 0;
  let up = false;

  /** A note by its name, any other path as a folder. */
  const openPath = (path: string): Promise<void> =>
    opensAsFile(path) ? deps.openFile(path) : Promise.resolve(deps.openFolder(path));

  const openAtStartup = (path: string) => {
    env.update((s) => ({ ...s, startupOpen: path }));
    run(
      openPath(path).finally(() =>
        env.update((s) => (s.startupOpen === path ? { ...s, startupOpen: null } : s)),
      ),
    );
  };

  const applyStartupQuery = (search: string) => {
    const query = readStartupQuery(search);
    const first = query.first;
    if (first?.kind === "new") deps.newUntitled();
    else if (first?.kind === "open") openAtStartup(first.path);
    else if (first?.kind === "folder") run(Promise.resolve(deps.openFolder(first.path)));
    else if (first?.kind === "pick") (first.what === "file" ? deps.pickFile : deps.pickFolder)();
    if (query.settings) deps.showSettings();
  };

  const routeOpenPaths = (paths: string[]) => {
    const s = env.state();
    const routed = routePaths(
      paths,
      { root: s.root?.path ?? null, docs: s.docs },
      { native: env.backend.native, empty: isEmptyWindow(s) && s.startupOpen === null },
    );
    for (const { path, then } of routed) {
      if (then === "activate") env.update((state) => ({ ...state, activePath: path }));
      else if (then === "tab") run(deps.openTab(path));
      else if (then === "open") run(openPath(path));
      else run(env.backend.openNewWindow(openQuery(path)));
    }
  };

  // Resolves once the window's last change has painted and no note it was
  // opening then is still opening (one started on that frame included).
  const settled = async () => {
    await painted();
    await painted();
    if (env.state().opening === null) return;
    await new Promise<void>((resolve) => {
      let stop: (() => void) | null = null;
      let done = false;
      stop = env.watch(
        (s) => s.opening === null,
        (idle) => {
          if (!idle || done) return;
          done = true;
          stop?.();
          resolve();
        },
      );
      if (done) stop();
    });
  };

  return feature({
    openPath,
    routeOpenPaths,
    start() {
      const mine = ++generation;
      up = true;
      if (!queryApplied) {
        queryApplied = true;
        applyStartupQuery(window.location.search);
      }
      // Sent at mount and whenever the folder or the set of saved documents
      // changes; editing and switching tabs change neither.
      // While the folder is gone, the folder that held it is watched for its
      // return (a change there reloads the tree, which then reads it again).
      // Watching a folder walks all of its subfolders on the native main
      // thread, which holds back the window's frames and answers meanwhile: a
      // newly shown folder is watched once its tree has painted and the note
      // it opens first (which starts after that frame) is shown. The
      // requests are sent in the order they were made, so the last one made
      // is the one that holds.
      let watched: string | null = null;
      // The requests still waiting for a paint, last made last; null when none waits.
      let waiting: Promise<void> | null = null;
      const stop = env.watch(
        (s) =>
          JSON.stringify([
            windowReport(s.root?.path ?? null, s.docs, s.startupOpen),
            s.root !== null && s.rootGone,
          ]),
        (key) => {
          const [{ root, docs }, gone] = JSON.parse(key) as [WindowReport, boolean];
          env.backend.reportWindowDocs(root, docs).catch(() => undefined);
          const newFolder = root !== null && !gone && root !== watched;
          watched = gone ? null : root;
          const watch = () =>
            (gone && root !== null
              ? env.backend.setWatch(null, [...docs, parentDir(root)])
              : env.backend.setWatch(root, docs)
            ).catch(() => undefined);
          if (!newFolder && waiting === null) {
            void watch();
            return;
          }
          const after: Promise<void> = (waiting ?? Promise.resolve())
            .then(() => (newFolder ? settled() : undefined))
            .then(() => {
              if (waiting === after) waiting = null;
              // A stopped page sends nothing more; a new start sends its own.
              return generation === mine && up ? watch() : undefined;
            });
          waiting = after;
        },
      );
      return () => {
        if (generation === mine) up = false;
        stop();
      };
    },
    subscribe() {
      const mine = generation;
      return [
        // Ready only once "open-paths" is held, so no path sent between the
        // answer and the first event is lost.
        env.backend.listenOpenPaths(routeOpenPaths).then((unsubscribe) => {
          if (up && generation === mine)
            env.backend.windowReady().then(
              (paths) => paths.length > 0 && routeOpenPaths(paths),
              () => undefined,
            );
          return unsubscribe;
        }),
      ];
    },
  });
}
