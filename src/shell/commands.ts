// Command invocation: the page's road to the native side.
import { errorText, shellGlobal } from "./global";

/** Invokes a command; resolves with its answer, rejects with its error text. */
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  try {
    return (await shellGlobal().invoke(cmd, args)) as T;
  } catch (error) {
    throw errorText(error);
  }
}
