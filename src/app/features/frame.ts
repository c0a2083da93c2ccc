// The window's frame: its title, the sidebar's visibility, the one pending
// question, the toast, and closing (with the close flow's question).
import type { ConfirmRequest } from "../../common/types";
import { confirmClose, type CloseContext } from "../closeFlow";
import { createConfirmQueue } from "../confirm";
import { activeDocOf, dirtyPathsOf, windowTitle, type WindowState } from "../state";
import { createToast } from "../toast";
import { run, feature, type FeatureEnv } from "./feature";

/** The frame's slice of the window's state. */
export interface FrameState {
  sidebarCollapsed: boolean;
  confirmRequest: ConfirmRequest | null;
  toast: string | null;
  /** This window took the day's update check (the update check takes it up). */
  updateClaimed: boolean;
}

/** Sidebar shown, no question, no toast, no update claim. */
export const initialFrameState: FrameState = {
  sidebarCollapsed: false,
  confirmRequest: null,
  toast: null,
  updateClaimed: false,
};

/** What closing takes from the document flows, made after the frame. */
export type FrameDeps = Pick<CloseContext, "proposedPath" | "write">;

const titleOf = (s: WindowState) =>
  windowTitle(activeDocOf(s.docs, s.activePath), dirtyPathsOf(s.docs));

/**
 * The frame feature: keeps the window's title in step with its documents, the sidebar, the
 * question and the toast, and routes every close request through the close flow.
 */
export function createFrame(env: FeatureEnv, documents: () => FrameDeps) {
  const confirm = createConfirmQueue((request) =>
    env.update((s) => ({ ...s, confirmRequest: request })),
  );
  const toast = createToast((text) => env.update((s) => ({ ...s, toast: text })));
  const toggleSidebar = () => env.update((s) => ({ ...s, sidebarCollapsed: !s.sidebarCollapsed }));
  return feature({
    confirm,
    showToast: (text: string, ms?: number) => toast.showToast(text, ms),
    toggleSidebar,
    actions: {
      close: () => run(env.backend.closeWindow()),
      toggle_sidebar: toggleSidebar,
    },
    // Every close request of the window (its close button, the action
    // "close", quitting) runs the close flow, which decides.
    subscribe: () => [
      env.backend.enableDragRegions(),
      env.backend.interceptClose(() =>
        confirmClose({
          bridge: env.backend,
          docs: () => env.state().docs,
          confirmPending: confirm.pending,
          askConfirm: confirm.askConfirm,
          showToast: (text) => toast.showToast(text),
          proposedPath: (name) => documents().proposedPath(name),
          write: (doc, path) => documents().write(doc, path),
        }),
      ),
    ],
    start() {
      const stop = env.watch(titleOf, (title) => {
        document.title = title;
        env.backend.setWindowTitle(title).catch(() => undefined);
      });
      return () => {
        stop();
        toast.dispose();
      };
    },
  });
}
