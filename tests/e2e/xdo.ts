// Driving the real program's native window the way a user does: keys sent
// to it through xdotool on the test's display. On a loaded machine nothing
// here waits a fixed time for the program: each step waits for what the user
// would see, and repeats a gesture where a user would repeat it.
import { execFileSync, spawn, type ChildProcessByStdio } from "node:child_process";
import type { Readable, Writable } from "node:stream";
import { within } from "./wait";

// xdotool's own waits (--sync) never give up; these limits turn a stuck
// display into a failure instead of a hung run.
const xdotool = (args: string[], timeout = 15000) =>
  execFileSync("xdotool", args, { encoding: "utf8", timeout, stdio: ["ignore", "pipe", "pipe"] });

/**
 * One xdotool process that runs the commands written to it, for a long run of
 * key presses (the benchmarks): every xdotool process opens a connection to
 * the display of its own, which took 100 to 300 ms on a loaded two-core
 * machine, against about 15 ms for a key press over a connection kept open.
 */
export class XdoScript {
  private readonly child: ChildProcessByStdio<Writable, Readable, Readable>;
  private readonly waiters: { done: () => void; fail: (error: Error) => void }[] = [];
  private output = "";
  private errors = "";
  private ended: Error | null = null;

  constructor() {
    this.child = spawn("xdotool", ["-"], { stdio: ["pipe", "pipe", "pipe"] });
    this.child.stdout.setEncoding("utf8");
    this.child.stdout.on("data", (data: string) => {
      this.output += data;
      const lines = this.output.split("\n");
      this.output = lines.pop()!;
      for (const _line of lines) this.waiters.shift()?.done();
    });
    this.child.stderr.on("data", (data) => (this.errors += String(data)));
    const end = (error: Error) => {
      this.ended ??= error;
      for (const waiter of this.waiters.splice(0)) waiter.fail(this.ended);
    };
    // Not started at all (no xdotool), or ended: every run waiting fails.
    this.child.on("error", (error) => end(new Error(`xdotool: ${error.message}`)));
    this.child.stdin.on("error", (error) => end(new Error(`xdotool's input: ${error.message}`)));
    this.child.on("exit", (code, signal) =>
      end(new Error(`xdotool ended (${code ?? signal}): ${this.errors.trim()}`)),
    );
  }

  /**
   * Runs the commands, each an xdotool command as its words (none holding a
   * blank), and resolves once the display has handled them: each run ends
   * with a question to the display, which answers only after what came before
   * it. Fails when xdotool ends, or after `timeoutMs` (its --sync waits never
   * give up).
   */
  run(commands: string[][], timeoutMs = 15000): Promise<void> {
    if (this.ended) return Promise.reject(this.ended);
    for (const word of commands.flat())
      if (word === "" || /\s/.test(word))
        throw new Error(`not one xdotool word: ${JSON.stringify(word)}`);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.stop();
        reject(new Error(`xdotool did not finish ${JSON.stringify(commands)} in ${timeoutMs} ms`));
      }, timeoutMs);
      this.waiters.push({
        done: () => (clearTimeout(timer), resolve()),
        fail: (error) => (clearTimeout(timer), reject(error)),
      });
      const lines = [...commands.map((words) => words.join(" ")), "getmouselocation"];
      this.child.stdin.write(lines.join("\n") + "\n");
    });
  }

  /** Ends the process. */
  stop(): void {
    this.child.stdin.end();
    this.child.kill();
  }
}

export function windowIds(name: string): string[] {
  try {
    return xdotool(["search", "--onlyvisible", "--name", name]).split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

export async function waitForWindow(name: string, timeoutMs = 30000): Promise<string> {
  const id = await findWindow(name, timeoutMs);
  if (id === null) throw new Error(`no window named ${name}`);
  return id;
}

// The first visible window whose name matches, or null once the time is up.
export async function findWindow(name: string, timeoutMs: number): Promise<string | null> {
  return (await within(() => windowIds(name)[0], timeoutMs)) ?? null;
}

// Focuses the window and types the keys, one xdotool key stroke each.
export function keys(windowId: string, ...strokes: string[]): void {
  xdotool(["windowfocus", "--sync", windowId]);
  for (const stroke of strokes) xdotool(["key", "--clearmodifiers", stroke]);
}

// Types text into the focused window as a user would, `delayMs` between keys.
export function typeText(windowId: string, text: string, delayMs = 15): void {
  xdotool(["windowfocus", "--sync", windowId]);
  xdotool(["type", "--delay", String(delayMs), "--", text], 60000);
}

// Whether the window is destroyed within the time.
export async function waitForWindowGone(id: string, timeoutMs = 10000): Promise<boolean> {
  const gone = () => {
    try {
      xdotool(["getwindowname", id]);
      return false;
    } catch {
      return true;
    }
  };
  return (await within(gone, timeoutMs)) === true;
}

// The text the chooser's focused entry holds: selected with Ctrl+A and copied
// to the clipboard, which is read back. The clipboard is emptied first so
// that a copy that never happened cannot pass for one.
function entryText(chooser: string): string {
  const clipboard = ["-selection", "clipboard"];
  // xclip stays behind as the clipboard's owner until the chooser takes it.
  execFileSync("xclip", [...clipboard, "-i"], { input: "", stdio: ["pipe", "ignore", "ignore"] });
  keys(chooser, "ctrl+a", "ctrl+c");
  try {
    return execFileSync("xclip", [...clipboard, "-o"], { encoding: "utf8", timeout: 5000 });
  } catch {
    return "";
  }
}

export interface Choice {
  /** The user's gesture that brings up the chooser (a key in the main window). */
  open: () => void;
  /** The chooser's window name, matched whole. */
  title: string;
  /** The path the user types. */
  path: string;
  /**
   * Where it is typed: "location" opens the location entry with Ctrl+L (an
   * Open chooser); "name" replaces the file name entry's text (a Save chooser).
   */
  field: "location" | "name";
  /** Resolves true once the program shows the outcome of the choice. */
  chosen: () => Promise<boolean>;
}

// Chooses a path in the real file chooser as a patient user does: presses
// the key again if no chooser comes up, types the path and checks that the
// entry shows it before pressing Return, and starts over (at most a few
// times) if the chooser closed without the program showing the outcome. It
// fails when the outcome never shows.
export async function choosePath(choice: Choice): Promise<void> {
  const title = `^${choice.title}$`;
  for (let attempt = 1; attempt <= 3; attempt++) {
    let chooser: string | null = windowIds(title)[0] ?? null;
    for (let press = 0; chooser === null && press < 4; press++) {
      choice.open();
      chooser = await findWindow(title, 5000);
    }
    if (chooser === null) throw new Error(`no ${choice.title} chooser came up`);
    try {
      await typeIntoChooser(chooser, choice);
      keys(chooser, "Return");
    } catch {
      // The chooser went away under the keys: the outcome check decides.
    }
    await waitForWindowGone(chooser, 10000);
    if (await choice.chosen()) return;
    // Still up (the path was refused) or closed without an outcome: start over.
    try {
      if (windowIds(title).includes(chooser)) keys(chooser, "Escape");
    } catch {
      // gone meanwhile
    }
    await waitForWindowGone(chooser, 10000);
  }
  throw new Error(`choosing ${choice.path} in ${choice.title} never showed its outcome`);
}

async function typeIntoChooser(chooser: string, choice: Choice): Promise<void> {
  for (let tries = 0; tries < 5; tries++) {
    if (choice.field === "location") keys(chooser, "ctrl+l");
    keys(chooser, "ctrl+a");
    typeText(chooser, choice.path);
    // Completion may still be adding to the entry: read it until it holds the path.
    if (await within(() => entryText(chooser) === choice.path, 5000, 250)) return;
  }
  throw new Error(`the ${choice.title} chooser never showed ${choice.path}`);
}
