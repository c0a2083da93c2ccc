// Change watching on the real program: what the page asks to watch with
// set_watch reaches it as "fs-changed" when something outside changes it.
import { mkdirSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Session } from "./webdriver";

describe("change watching", () => {
  let session: Session;
  let dir: string;
  beforeAll(async () => {
    ({ session, dir } = await Session.inFreshHome());
    // The page reports and watches its own (empty) window as it mounts; the
    // tests' watches are asked for after that, so it cannot replace them.
    await session.waitFor("!!document.querySelector('.welcome')");
    await session.executeAsync(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));",
    );
    await session.executeAsync(`
      const done = arguments[0];
      window.__changed = [];
      window.__TAVRO_SHELL__
        .listen("fs-changed", (e) => window.__changed.push(e.payload))
        .then(() => done(true));`);
  });
  afterAll(async () => {
    await session?.stop();
  });

  const changed = async (path: string) => {
    await session.waitFor(
      `window.__changed.some((batch) => batch.includes(${JSON.stringify(path)}))`,
    );
    return session.execute<string[][]>("return window.__changed.splice(0);");
  };

  it("sends an outside write below the project folder, hidden folders left out", async () => {
    const project = join(dir, "project");
    mkdirSync(join(project, ".git"), { recursive: true });
    expect(await session.invoke("set_watch", { root: project, files: [] })).toEqual({
      ok: true,
      value: null,
    });
    writeFileSync(join(project, ".git", "index"), "i");
    writeFileSync(join(project, "note.md"), "# outside\n");
    const batches = await changed(join(project, "note.md"));
    expect(batches.flat()).not.toContain(join(project, ".git", "index"));
    expect(batches.flat().filter((p) => p.includes(".git"))).toEqual([]);
  });

  it("sees an open file of a window without folder replaced by rename", async () => {
    const note = join(dir, "single.md");
    writeFileSync(note, "one\n");
    expect(await session.invoke("set_watch", { root: null, files: [note] })).toEqual({
      ok: true,
      value: null,
    });
    writeFileSync(join(dir, "single.md.tmp"), "two\n");
    renameSync(join(dir, "single.md.tmp"), note);
    const batches = await changed(note);
    expect(batches.every((batch) => batch.length > 0)).toBe(true);
  });

  it("answers the argument error for a missing files list", async () => {
    expect(await session.invoke("set_watch", { root: null })).toEqual({
      ok: false,
      error:
        "invalid args `files` for command `set_watch`: command set_watch missing required key files",
    });
  });
});
