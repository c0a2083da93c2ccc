// The page's own window.
import { invoke } from "./commands";
import { listen, type Unlisten } from "./events";

/** Sent instead of closing while the page listens to it. */
export const closeRequestedEvent = "tavro://close-requested";

/** Sent with the local paths of files dropped on the window from another program. */
export const filesDroppedEvent = "tavro://files-dropped";

/** Asks to close, exactly as the window's close button does. */
export const close = () => invoke<void>("shell:window_close");

/** Destroys the window without a close request. */
export const destroy = () => invoke<void>("shell:window_destroy");

export const setTitle = (title: string) => invoke<void>("shell:window_set_title", { title });

export const startDragging = () => invoke<void>("shell:window_start_dragging");

export const toggleMaximize = () => invoke<void>("shell:window_toggle_maximize");

/** Opens the print dialog for the page, proposing "<name>.pdf" for a file; answers at once. */
export const print = (name: string) => invoke<void>("shell:window_print", { name });

/** While subscribed, the close button raises this instead of closing. */
export function onCloseRequested(handler: () => void): Promise<Unlisten> {
  return listen<null>(closeRequestedEvent, () => handler());
}

/** The paths, in drop order, of every drop of files from another program on the window. */
export function onFilesDropped(handler: (paths: string[]) => void): Promise<Unlisten> {
  return listen<string[]>(filesDroppedEvent, handler);
}
