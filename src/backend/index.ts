// The page's one road to the world outside it, chosen once when the page starts.
import { isNative } from "../common/platform";
import type { Backend } from "./backend";
import { demoBackend } from "./demo";
import { nativeBackend, startShell } from "./native";

// The page imports the backend's types from here, so that nothing outside this folder
// depends on how the backends are split into files.
export type { Backend, Unsubscribe } from "./backend";

/**
 * The native side inside the desktop shell, whose first question it asks at
 * once, else the demonstration workspace.
 */
export function chooseBackend(): Backend {
  if (!isNative()) return demoBackend;
  startShell();
  return nativeBackend;
}
