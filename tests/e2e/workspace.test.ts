// The folder tree, the note count and the recent projects store, called
// from the real program's page.
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Session } from "./webdriver";

describe("workspace commands from the page", () => {
  let session: Session;
  let dir: string;
  beforeAll(async () => {
    ({ session, dir } = await Session.inFreshHome());
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("reads a project's tree and counts its notes", async () => {
    const root = join(dir, "project");
    mkdirSync(join(root, "Daily", "2024"), { recursive: true });
    mkdirSync(join(root, "node_modules"), { recursive: true });
    mkdirSync(join(root, ".git"), { recursive: true });
    writeFileSync(join(root, "Daily", "2024", "Jan.md"), "# Jan\n");
    writeFileSync(join(root, "README.MD"), "# Readme\n");
    writeFileSync(join(root, 'a "quoted" note.md'), "");
    writeFileSync(join(root, "picture.png"), "");
    writeFileSync(join(root, "node_modules", "dep.md"), "");
    writeFileSync(join(root, ".git", "HEAD.md"), "");
    symlinkSync("Daily", join(root, "loop"));
    symlinkSync(".", join(root, "Daily", "self"));

    const file = (path: string, name: string) => ({ path, name, dir: false });
    const daily = (path: string) => ({
      path,
      name: path.endsWith("loop") ? "loop" : "Daily",
      dir: true,
      children: [
        {
          path: `${path}/2024`,
          name: "2024",
          dir: true,
          children: [file(`${path}/2024/Jan.md`, "Jan.md")],
        },
        { path: `${path}/self`, name: "self", dir: true, children: [] },
      ],
    });
    expect(await session.invoke("read_dir_tree", { path: root })).toEqual({
      ok: true,
      value: {
        path: root,
        name: "project",
        dir: true,
        children: [
          daily(`${root}/Daily`),
          daily(`${root}/loop`),
          file(`${root}/a "quoted" note.md`, 'a "quoted" note.md'),
          file(`${root}/README.MD`, "README.MD"),
        ],
      },
    });
    expect(await session.invoke("count_markdown", { path: root })).toEqual({ ok: true, value: 4 });
  });

  it("answers the fixed error for a root it cannot read, and 0 notes", async () => {
    const missing = join(dir, "missing");
    expect(await session.invoke("read_dir_tree", { path: missing })).toEqual({
      ok: false,
      error: `Could not read folder: ${missing}`,
    });
    expect(await session.invoke("count_markdown", { path: missing })).toEqual({
      ok: true,
      value: 0,
    });
  });

  it("saves the recent projects and reads them back", async () => {
    const recents = [
      { path: "/n/p", name: "p", isFile: false, fileCount: 3, openedAt: 1700000000000 },
      { path: "/n/q.md", name: "q.md", isFile: true, openedAt: 1600000000000 },
    ];
    expect(await session.invoke("load_recents")).toEqual({ ok: true, value: [] });
    expect(await session.invoke("save_recents", { recents })).toEqual({ ok: true, value: null });
    expect(await session.invoke("load_recents")).toEqual({ ok: true, value: recents });
    const file = join(dir, "config", "org.tavro.tavro", "recents.json");
    expect(JSON.parse(readFileSync(file, "utf8"))).toEqual(recents);
  });
});
