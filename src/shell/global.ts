// The shell's page-side global, injected by the native side at document
// start into the app's own page only.

/** What a subscribed handler receives for each delivered event. */
export interface ShellEventMessage {
  event: string;
  id: number;
  payload: unknown;
}

export interface ShellGlobal {
  /** Resolves with the answer; rejects with the error text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Resolves with the subscription's id once the native side holds it. */
  listen(event: string, handler: (message: ShellEventMessage) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<unknown>;
  /** Called by the native side with the event's JSON text. */
  deliver(event: string, payload: string): void;
}

declare global {
  interface Window {
    __TAVRO_SHELL__?: ShellGlobal;
  }
}

/** Any rejection as the plain text the page shows and compares. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function shellGlobal(): ShellGlobal {
  const shell = typeof window === "undefined" ? undefined : window.__TAVRO_SHELL__;
  if (!shell) throw "the desktop shell is not available";
  return shell;
}
