// Waiting in the end-to-end tests. A test waits for a state it can see (a
// window, a file, a page expression) through `waitFor` or `within`, never for
// a fixed time: on a loaded machine any fixed time is either too short or
// wasted.

const pause = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/**
 * A fixed pause, only for a window in which something must NOT happen (a
 * window that must stay, a script that must not run); every use says so.
 */
export const sleep = pause;

/**
 * Polls `condition` every `everyMs` until it returns a truthy value, and
 * returns that value; undefined once `timeoutMs` has passed. A condition that
 * throws counts as not yet met (a window or a page may be coming or going).
 */
export async function within<T>(
  condition: () => T | Promise<T>,
  timeoutMs: number,
  everyMs = 100,
): Promise<T | undefined> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await condition();
      if (value) return value;
    } catch {
      // not yet
    }
    if (Date.now() > end) return undefined;
    await pause(everyMs);
  }
}

/**
 * `within`, failing with "timed out waiting for <what>" (and the condition's
 * last error, if it threw) when the time is up.
 */
export async function waitFor<T>(
  condition: () => T | Promise<T>,
  what: string,
  timeoutMs = 30000,
  everyMs = 100,
): Promise<T> {
  let lastError: unknown;
  const value = await within(
    async () => {
      try {
        return await condition();
      } catch (error) {
        lastError = error;
        throw error;
      }
    },
    timeoutMs,
    everyMs,
  );
  if (value) return value;
  const why = lastError === undefined ? "" : ` (last: ${String(lastError)})`;
  throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}${why}`);
}
