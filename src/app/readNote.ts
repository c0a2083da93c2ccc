// Reading a note for a window. A read that first finished a save of the
// note that had been cut short (the program was killed while it wrote)
// says so; the next read finds nothing to finish, so it is said once.
import type { Backend } from "../backend";
import { baseName } from "../common/paths";
import type { FileContent } from "../common/wire";

/** What the user is told when reading a note completed its interrupted save. */
export function recoveredMessage(name: string): string {
  return `The interrupted save of ${name} was completed.`;
}

/**
 * Reads the note at `path`, telling once in a toast when the read finished an interrupted save;
 * a failed read rejects and is not told here.
 */
export async function readNote(
  ctx: { bridge: Pick<Backend, "readFile">; showToast(text: string): void },
  path: string,
): Promise<FileContent> {
  const file = await ctx.bridge.readFile(path);
  if (file.recovered) ctx.showToast(recoveredMessage(baseName(path)));
  return file;
}
