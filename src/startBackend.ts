// The page's backend, chosen as the first of the page's modules is
// evaluated: inside the shell the window's first question then goes out
// before React and the views are evaluated and the first view rendered.
import { chooseBackend } from "./backend";

export const backend = chooseBackend();
