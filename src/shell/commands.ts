// Command invocation: the page's road to the native side.
import { errorText, shellGlobal } from "./global";

/** Why `value` is not JSON data, or null when it is. Called for every value on the way. */
function notJson(value: unknown): string | null {
  switch (typeof value) {
    case "function":
      return "a function";
    case "symbol":
      return "a symbol";
    case "bigint":
      return "a BigInt";
    case "object": {
      if (value === null || Array.isArray(value)) return null;
      const proto: unknown = Object.getPrototypeOf(value);
      if (proto === Object.prototype || proto === null) return null;
      const name = (proto as { constructor?: { name?: unknown } }).constructor?.name;
      return `an object of type ${typeof name === "string" && name ? name : "unknown"}`;
    }
    default:
      return null;
  }
}

/**
 * A JSON copy of the arguments: what the native side receives is exactly
 * what was checked here. Functions, symbols, BigInts, objects that are not
 * plain (DOM nodes, maps), cycles and getters or `toJSON` methods that throw
 * make it throw the reason, as a plain text. Undefined properties are left
 * out, as JSON does.
 */
function jsonCopy(cmd: string, args: Record<string, unknown>): Record<string, unknown> {
  try {
    const text = JSON.stringify(args, function (key, value: unknown) {
      const reason = notJson(value);
      if (reason) throw new TypeError(key ? `${reason} at "${key}"` : reason);
      return value;
    });
    return text === undefined ? {} : (JSON.parse(text) as Record<string, unknown>);
  } catch (error) {
    throw `The arguments of ${cmd} cannot be sent as JSON: ${errorText(error)}`;
  }
}

/**
 * Invokes a command; resolves with its answer, rejects with its error text.
 * Settles exactly once: arguments that cannot travel as JSON are refused here
 * and never reach the shell.
 */
export async function invoke<T = unknown>(
  cmd: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  try {
    return (await shellGlobal().invoke(cmd, jsonCopy(cmd, args))) as T;
  } catch (error) {
    throw errorText(error);
  }
}
