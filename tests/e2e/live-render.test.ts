// The rendered mode in the real program: a note with a heading, emphasis, a
// task list, a table and a diagram, in light and dark (screenshots kept in
// test-results/e2e for looking at); and hostile notes, each of which opens without running
// script, without reaching the native side and leaving the window usable.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { sleep, waitFor } from "./wait";
import { Session } from "./webdriver";
import { keys, typeText, waitForWindow, windowIds } from "./xdo";

// The program with one note opened through the (scripted) file chooser,
// with the given theme setting.
async function openNote(
  name: string,
  text: string,
  theme = "system",
  dir = mkdtempSync(join(tmpdir(), "tavro-e2e-")),
) {
  const config = join(dir, "config", "org.tavro.tavro");
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, "settings.json"), JSON.stringify({ theme }));
  const path = join(dir, name);
  writeFileSync(path, text);
  const script = join(dir, "dialogs");
  writeFileSync(script, JSON.stringify(path) + "\n");
  const session = await Session.start([`--dialog-script=${script}`], {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
  });
  try {
    const start = await waitForWindow("^Tavro$");
    await session.waitFor("!!document.querySelector('.welcome')");
    keys(start, "ctrl+o");
    await session.waitFor(`document.title === ${JSON.stringify(`${name} — Tavro`)}`, 30000);
    await session.waitFor("!!document.querySelector('.cm-content')");
  } catch (error) {
    // A program left running would take the next test's keys.
    await session.stop();
    throw error;
  }
  return { session, dir, path };
}

const NOTE = [
  "# Garden plan",
  "",
  "This *spring* we plant **tomatoes** and ~~roses~~; see `beds.md` and [the guide](https://a.org).",
  "",
  "- [ ] buy seeds",
  "- [x] dig the beds",
  "- water daily",
  "",
  "| Bed | Plant | Rows |",
  "|:----|:-----:|-----:|",
  "| A | *Tomato* | 4 |",
  "| B | `Basil` | 2 |",
  "",
  "```mermaid",
  "graph LR",
  "Seed-->Sprout-->Plant",
  "```",
  "",
  "The end.",
  "",
].join("\n");

describe("rendered mode in the real program", () => {
  for (const theme of ["light", "dark"]) {
    it(`draws a note rendered, ${theme}`, async () => {
      const { session } = await openNote("garden.md", NOTE, theme);
      try {
        await session.waitFor("!!document.querySelector('.cm-rm-mermaid svg')", 30000);
        const seen = await session.execute<Record<string, unknown>>(`
          const q = (s) => document.querySelectorAll(s).length;
          return {
            h1: q(".cm-line.cm-rm-h1"),
            boxes: q(".cm-rm-checkbox"),
            checked: q(".cm-rm-checkbox.checked"),
            bullets: q(".cm-rm-bullet"),
            cells: [...document.querySelectorAll(".cm-rm-table td")].map((c) => c.innerHTML),
            diagram: document.querySelector(".cm-rm-mermaid").className,
            dark: document.querySelector(".cm-rm-mermaid svg").outerHTML.includes("dark")
              || getComputedStyle(document.body).backgroundColor,
            raw: document.querySelector(".cm-content").textContent.includes("**tomatoes**"),
          };`);
        expect(seen).toMatchObject({
          h1: 1,
          boxes: 2,
          checked: 1,
          bullets: 1,
          cells: ["A", "<em>Tomato</em>", "4", "B", "<code>Basil</code>", "2"],
          diagram: "cm-rm-mermaid",
          raw: false,
        });
        await session.keepScreenshot(`rendered-${theme}.png`);
      } finally {
        await session.stop();
      }
    });
  }
});

describe("a change the selection does not follow", () => {
  // Replace All changes the text and leaves the cursor where it was: here
  // from the note's start into its first table, putting a line break before
  // it. The table drawn is the new one, and only it.
  it("Replace All from the start into the first table draws the new table", async () => {
    const name = "people.md";
    const { session } = await openNote(
      name,
      "| Name | Age |\n|---|---|\n| Ann | 3 |\n\nThe end.\n",
    );
    const tables = `return [...document.querySelectorAll(".cm-rm-table")].map((t) =>
      [...t.querySelectorAll("th")].map((c) => c.textContent).join(","));`;
    try {
      const win = await waitForWindow(`^${name} — Tavro$`);
      await session.waitForEditorFocus();
      keys(win, "ctrl+End");
      await session.waitFor("!!document.querySelector('.cm-rm-table')");
      expect(await session.execute<string[]>(tables)).toEqual(["Name,Age"]);
      keys(win, "ctrl+f");
      await session.waitFor("document.activeElement?.name === 'search'");
      const field = (name: string) => `document.querySelector('.cm-search [name=${name}]')`;
      typeText(win, "| Name");
      await session.waitFor(`${field("search")}.value === "| Name"`);
      await session.execute(`${field("replace")}.focus();`);
      // The panel reads "\\n" in the replacement as a line break.
      typeText(win, "\\n| Person");
      await session.waitFor(`${field("replace")}.value === "\\\\n| Person"`);
      // As a click would: the field loses the focus, which hands its text
      // to the search, and the button is pressed.
      await session.execute(`${field("replaceAll")}.focus(); ${field("replaceAll")}.click();`);
      await session.waitFor(`document.title === ${JSON.stringify(`• ${name} — Tavro`)}`);
      expect(await session.execute<string[]>(tables)).toEqual(["Person,Age"]);
    } finally {
      await session.stop();
    }
  });
});

describe("hostile notes in the rendered mode", () => {
  // Every payload tries both: set a flag in the page, and ask the native side
  // to create a file, named after the payload, in the test's folder.
  const notes = (dir: string): [string, string][] => {
    const run = (tag: string) =>
      `window.__ran=(window.__ran||[]).concat('${tag}');` +
      `window.__TAVRO_SHELL__.invoke('create_file',{path:'${dir}/${tag}'})`;
    const single = (tag: string) => run(tag).replace(/"/g, "'");
    return [
      [
        "html.md",
        [
          `<img src="x" onerror="${run("img")}">`,
          `<svg onload="${run("svg")}"><circle r="5"/></svg>`,
          `<div onmouseover="${run("div")}">hover</div>`,
          `<iframe src="javascript:${run("iframe")}"></iframe>`,
          "",
          "| a | b |",
          "|---|---|",
          `| <img src=x onerror="${run("cell")}"> | <b>x</b> |`,
          "",
          "end",
        ].join("\n"),
      ],
      [
        "links.md",
        [
          `[plain](javascript:${run("link")})`,
          "",
          "| link |",
          "|---|",
          `| [cell](javascript:${run("celllink")}) |`,
          `| [data](data:text/html,<script>${run("data")}</script>) |`,
          "",
          "end",
        ].join("\n"),
      ],
      [
        "diagram.md",
        [
          "```mermaid",
          `%%{init: {"securityLevel": "loose", "startOnLoad": true}}%%`,
          "graph TD",
          `A["<img src=x onerror=${single("label")}>"]-->B`,
          "click A call alert()",
          `click B href "javascript:${single("href")}"`,
          "```",
          "",
          "```mermaid",
          "graph TD",
          `C["<svg onload=${single("svglabel")}></svg>"]`,
          "```",
          "",
          "end",
        ].join("\n"),
      ],
      ["line.md", "x *y* `z` [a](b) | c | ".repeat(Math.ceil((10 * 1024 * 1024) / 23))],
    ];
  };
  const clickable = ".cm-content a, .cm-rm-mermaid .node, .cm-rm-table td";

  for (const [index, name] of ["html.md", "links.md", "diagram.md", "line.md"].entries()) {
    it(`${name} runs nothing and the window stays usable`, async () => {
      const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
      const text = notes(dir)[index]![1];
      const { session } = await openNote(name, text, "system", dir);
      try {
        // Once every table and diagram is drawn, every link, node and cell is
        // hovered and clicked, as a curious user would.
        // The block the cursor is in (at the start of the note) shows its
        // source instead.
        const tables = text.match(/^\|[-:| ]+\|$/gm)?.length ?? 0;
        const diagrams =
          (text.match(/^```mermaid$/gm)?.length ?? 0) - (text.startsWith("```mermaid") ? 1 : 0);
        await session.waitFor(
          `document.querySelectorAll(".cm-rm-table").length === ${tables} &&
           document.querySelectorAll(".cm-rm-mermaid").length === ${diagrams} &&
           !document.querySelector(".cm-rm-mermaid.pending")`,
          30000,
        );
        const targets = await session.execute<number>(
          `return document.querySelectorAll(${JSON.stringify(clickable)}).length;`,
        );
        for (let i = 0; i < targets; i++) {
          await session.execute(
            `const el = document.querySelectorAll(${JSON.stringify(clickable)})[arguments[0]];
             if (el) for (const type of ["mouseover", "click"])
               el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true }));`,
            [i],
          );
        }
        // No payload must run: the clicks are given a moment to run one.
        await sleep(500);
        expect(await session.execute("return window.__ran ?? null;")).toBeNull();
        expect(await session.execute<string>("return location.href;")).toBe(
          "tavro://localhost/index.html",
        );
        // Responsive: a key press reaches the note and marks it edited.
        const win = await waitForWindow(`^${name} — Tavro$`);
        keys(win, "ctrl+End", "x");
        await session.waitFor(`document.title === ${JSON.stringify(`• ${name} — Tavro`)}`, 30000);
        // No other window was opened.
        expect(windowIds("^Tavro$")).toEqual([]);
      } finally {
        await session.stop();
      }
      // Nothing reached the native side: no file was made (the web view
      // keeps its caches in hidden folders of the home folder).
      const made = readdirSync(dir).filter((entry) => !entry.startsWith("."));
      expect(made.sort()).toEqual(["config", "dialogs", "dialogs.log", name].sort());
    });
  }

  it("the payloads would be seen if they ran", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-"));
    const { session } = await openNote("plain.md", "plain", "system", dir);
    try {
      const line = notes(dir)[0]![1].split("\n")[0]!;
      const script = /onerror="([^"]*)"/.exec(line)![1]!;
      await session.execute(script);
      await waitFor(() => existsSync(join(dir, "img")), "the payload's file");
      expect(await session.execute("return window.__ran;")).toEqual(["img"]);
    } finally {
      await session.stop();
    }
    expect(readdirSync(dir)).toContain("img");
  });
});
