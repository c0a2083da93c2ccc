// Event subscription. A subscription resolves once the native side holds it,
// so no event sent after that moment is missed.
import { errorText, shellGlobal } from "./global";

export type Unlisten = () => void;

/**
 * Calls the handler with the payload of every `event` sent to this window.
 * The returned function ends the subscription; calling it again does nothing.
 */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  const shell = shellGlobal();
  let id: number;
  try {
    id = await shell.listen(event, (message) => handler(message.payload as T));
  } catch (error) {
    throw errorText(error);
  }
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    // The handler is gone from the page at once; the native side may lag.
    shell.unlisten(event, id).catch(() => undefined);
  };
}
