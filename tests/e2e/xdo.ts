// Driving the real program's native window the way a user does: keys sent
// to it through xdotool on the test's display.
import { execFileSync } from "node:child_process";

export function windowIds(name: string): string[] {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name], {
      encoding: "utf8",
    })
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

export async function waitForWindow(name: string, timeoutMs = 30000): Promise<string> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const ids = windowIds(name);
    if (ids.length > 0) return ids[0];
    if (Date.now() > end) throw new Error(`no window named ${name}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Focuses the window and types the keys, one xdotool key stroke each.
export function keys(windowId: string, ...strokes: string[]): void {
  execFileSync("xdotool", ["windowfocus", "--sync", windowId]);
  for (const stroke of strokes) {
    execFileSync("xdotool", ["key", "--clearmodifiers", stroke]);
  }
}

// Types text into the focused window as a user would.
export function typeText(windowId: string, text: string): void {
  execFileSync("xdotool", ["windowfocus", "--sync", windowId]);
  execFileSync("xdotool", ["type", "--delay", "15", "--", text]);
}

export async function waitForWindowGone(id: string, timeoutMs = 10000): Promise<boolean> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    try {
      execFileSync("xdotool", ["getwindowname", id], { stdio: "ignore" });
    } catch {
      return true;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}
