// Open documents for tests: a saved, writable, clean note at the path.
import type { OpenDocument } from "../common/types";

export const testDoc = (path: string, extra: Partial<OpenDocument> = {}): OpenDocument => ({
  id: path,
  path,
  name: path.split("/").pop()!,
  saved: "",
  text: "",
  writable: true,
  eol: "\n",
  ...extra,
});
