// The document commands called from the real program's page, and a note
// opened by a key pressed while the page is still starting.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome, Session } from "./webdriver";
import { keys, waitForWindow } from "./xdo";

describe("document commands from the page", () => {
  let session: Session;
  let dir: string;
  beforeAll(async () => {
    ({ session, dir } = await Session.inFreshHome());
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("reads a CR LF note and saves it back byte for byte", async () => {
    const path = join(dir, "crlf note.md");
    const bytes = "# Title\r\n\r\n- one\r\n- two é\r\n";
    writeFileSync(path, bytes);
    const read = await session.invoke("read_file", { path });
    expect(read).toEqual({ ok: true, value: { text: bytes, writable: true, eol: "\r\n" } });
    const text = (read.value as { text: string }).text.replace(/\r\n/g, "\n");
    expect(await session.invoke("save_file", { path, text, eol: "\r\n" })).toEqual({
      ok: true,
      value: null,
    });
    expect(readFileSync(path, "utf8")).toBe(bytes);
  });

  it("rejects a failing create_file with the plain error text", async () => {
    const answer = await session.invoke("create_file", { path: join(dir, "missing", "a.md") });
    expect(answer).toEqual({ ok: false, error: "No such file or directory (os error 2)" });
  });
});

// The key reaches the window before the page has subscribed to its menu: the
// shell holds the menu event until the page listens, so it is not lost.
it("opens a note with Ctrl+O pressed as soon as the window shows", async () => {
  const { dir, env } = freshHome();
  const path = join(dir, "early.md");
  writeFileSync(path, "early");
  const script = join(dir, "dialogs");
  writeFileSync(script, JSON.stringify(path) + "\n");
  const session = await Session.start([`--dialog-script=${script}`], env);
  try {
    keys(await waitForWindow("^Tavro$"), "ctrl+o");
    await session.waitFor(`document.title === "early.md — Tavro"`, 20000);
  } finally {
    await session.stop();
  }
});
