// A stand-in for the native side inside a plain Chromium page: the shell's
// page-side global answering from an in-memory folder, so the built page
// runs its native road. Installed before the page's own scripts run.
import type { Page } from "playwright-core";
import type { ShellEventMessage } from "../../src/shell/global";

export interface ScriptedDisk {
  /** Path to note text; null for a folder. */
  entries: Record<string, string | null>;
  /** What the folder chooser answers. */
  pickFolder: string;
  /** Commands that fail with the given text. */
  failures?: Record<string, string>;
}

declare global {
  interface Window {
    __scripted: {
      calls: Array<{ cmd: string; args: Record<string, unknown> }>;
      disk: Map<string, string | null>;
    };
  }
}

/** The page's shell global, written as one function so it can be sent to the page. */
function install(config: ScriptedDisk) {
  const disk = new Map(Object.entries(config.entries));
  const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  const listeners = new Map<number, { event: string; handler: (m: ShellEventMessage) => void }>();
  let nextId = 1;
  const base = (p: string) => p.slice(p.lastIndexOf("/") + 1);
  const parent = (p: string) => p.slice(0, p.lastIndexOf("/")) || "/";
  const tree = (path: string): unknown => {
    if (disk.get(path) !== null) return { path, name: base(path), dir: false };
    const children = [...disk.keys()]
      .filter((p) => p !== path && parent(p) === path)
      .filter((p) => disk.get(p) === null || /\.(md|markdown|mdown)$/i.test(p))
      .map(tree) as Array<{ name: string; dir: boolean }>;
    children.sort(
      (a, b) =>
        Number(b.dir) - Number(a.dir) || (a.name.toLowerCase() < b.name.toLowerCase() ? -1 : 1),
    );
    return { path, name: base(path), dir: true, children };
  };
  const answer = (cmd: string, args: Record<string, unknown>): unknown => {
    const failure = config.failures?.[cmd];
    if (failure) throw failure;
    const path = args.path as string;
    switch (cmd) {
      case "shell:dialog_open":
        return args.directory ? config.pickFolder : null;
      case "read_dir_tree": {
        if (!disk.has(path)) throw `Could not read folder: ${path}`;
        // Asked for relative entries, only the root keeps its path.
        const relative = (node: unknown, root: boolean): unknown => {
          const {
            path: own,
            children,
            ...rest
          } = node as {
            path: string;
            children?: unknown[];
          };
          const kept = root ? { path: own, ...rest } : rest;
          return children ? { ...kept, children: children.map((c) => relative(c, false)) } : kept;
        };
        return args.relative === true ? relative(tree(path), true) : tree(path);
      }
      case "read_file": {
        const text = disk.get(path);
        if (text === undefined || text === null) throw "No such file or directory (os error 2)";
        return { text, writable: true, eol: "\n" };
      }
      case "save_file":
        disk.set(path, args.text as string);
        return null;
      case "create_file":
      case "create_dir":
        if (disk.has(path)) throw `${base(path)} already exists`;
        disk.set(path, cmd === "create_file" ? "" : null);
        return null;
      case "rename_path": {
        const from = args.from as string;
        const to = args.to as string;
        if (disk.has(to)) throw `${base(to)} already exists`;
        for (const [p, text] of [...disk]) {
          if (p !== from && !p.startsWith(from + "/")) continue;
          disk.delete(p);
          disk.set(to + p.slice(from.length), text);
        }
        return null;
      }
      case "count_markdown":
        return [...disk.keys()].filter((p) => p.startsWith(path + "/") && p.endsWith(".md")).length;
      case "load_recents":
      case "window_ready":
        return [];
      case "load_settings":
        return {};
      default:
        return null;
    }
  };
  window.__scripted = { calls, disk };
  window.__TAVRO_SHELL__ = {
    invoke(cmd: string, args: Record<string, unknown> = {}) {
      calls.push({ cmd, args });
      try {
        return Promise.resolve(answer(cmd, args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen(event: string, handler: (m: ShellEventMessage) => void) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return Promise.resolve(id);
    },
    unlisten(_event: string, id: number) {
      listeners.delete(id);
      return Promise.resolve(null);
    },
    deliver(event: string, payload: string) {
      for (const [id, l] of listeners)
        if (l.event === event) l.handler({ event, id, payload: JSON.parse(payload) });
    },
  };
}

export async function installScriptedShell(page: Page, config: ScriptedDisk): Promise<void> {
  await page.addInitScript(install, config);
}
