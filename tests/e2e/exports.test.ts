// The exports on the real program, started from the File menu's Export
// submenu: the HTML file lands in the download folder without replacing an
// earlier one, the fragment reaches the system clipboard, and PDF… opens
// the print dialog, whose "Print to File" prints the note to "<name>.pdf" in
// the download folder, titled with the note's name.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { waitFor, within } from "./wait";
import { freshHome, keptPath, Session } from "./webdriver";
import { findWindow, keys, waitForWindow, windowIds } from "./xdo";

// File › Export › item: seven items down to Export (separators are skipped),
// then into the submenu and down to the item.
function exportFromMenu(win: string, itemIndex: number): void {
  keys(
    win,
    "F10",
    ...Array<string>(7).fill("Down"),
    "Right",
    ...Array<string>(itemIndex).fill("Down"),
    "Return",
  );
}

// PDF… from the menu, until the print dialog shows: menu keys pressed while
// the window is still taking the focus back from a closed dialog can go
// astray, so they are pressed again (after closing any menu left open) when
// no dialog comes up.
async function openPrintDialog(win: string): Promise<string> {
  for (let attempt = 0; attempt < 3; attempt++) {
    if (attempt > 0) keys(win, "Escape", "Escape");
    exportFromMenu(win, 0);
    const dialog = await findWindow("^Print$", 10000);
    if (dialog !== null) return dialog;
  }
  throw new Error("no print dialog came up");
}

describe("exports on the real program", () => {
  let session: Session;
  let home: string;
  let win: string;
  // A name a shell or an HTML page would read as code: it must reach the
  // folder and the title as plain text.
  const note = "trip & 'notes'; $(id)";
  const text = "# Export check\n\nSome words here.\n\n```mermaid\ngraph LR\n  A --> B\n```\n";

  beforeAll(async () => {
    const fresh = freshHome();
    home = fresh.dir;
    const path = join(home, `${note}.md`);
    writeFileSync(path, text);
    // The note is opened through the scripted chooser: the exports are
    // what is tried here, not the file chooser.
    const script = join(home, "dialogs");
    writeFileSync(script, JSON.stringify(path) + "\n");
    // Started in the home folder: Print to File must not write to the
    // program's working folder.
    session = await Session.start([`--dialog-script=${script}`], fresh.env, home);
    win = await waitForWindow("^Tavro$");
    await session.waitFor("!!document.querySelector('.welcome')");
    keys(win, "ctrl+o");
    await session.waitFor(`document.title === ${JSON.stringify(`${note}.md — Tavro`)}`, 60000);
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("HTML… saves <name>.html in the download folder, then <name> (1).html", async () => {
    const downloads = join(home, "Downloads");
    for (const name of [`${note}.html`, `${note} (1).html`]) {
      exportFromMenu(win, 1);
      const file = join(downloads, name);
      await waitFor(() => existsSync(file) && statSync(file).size > 0, name);
    }
    const first = readFileSync(join(downloads, `${note}.html`), "utf8");
    expect(first).toContain("<title>trip &amp; 'notes'; $(id)</title>");
    expect(first).toContain(
      '<h1>Export check</h1>\n<p>Some words here.</p>\n<figure class="mermaid"><svg',
    );
    expect(readFileSync(join(downloads, `${note} (1).html`), "utf8")).toBe(first);
    expect(readdirSync(downloads).sort()).toEqual([`${note} (1).html`, `${note}.html`]);
  });

  it("Copy as HTML puts the fragment on the system clipboard", async () => {
    // Emptied first, so that an earlier copy cannot pass for this one.
    execFileSync("xclip", ["-selection", "clipboard", "-i"], {
      input: "",
      stdio: ["pipe", "ignore", "ignore"],
    });
    exportFromMenu(win, 2);
    let clip = "";
    await waitFor(() => {
      try {
        clip = execFileSync("xclip", ["-selection", "clipboard", "-o"], {
          encoding: "utf8",
          timeout: 5000,
        });
      } catch {
        clip = "";
      }
      return clip.startsWith("<h1>");
    }, "the clipboard");
    // The diagram arrives rendered, long after the menu's key press.
    expect(clip).toMatch(
      /^<h1>Export check<\/h1>\n<p>Some words here.<\/p>\n<figure class="mermaid"><svg[^]*<\/svg><\/figure>$/,
    );
    // As plain text only: no HTML format is offered beside it.
    const targets = execFileSync("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], {
      encoding: "utf8",
      timeout: 5000,
    });
    expect(targets).toMatch(/text\/plain|UTF8_STRING/);
    expect(targets).not.toContain("text/html");
  });

  it("PDF… opens the print dialog, and printing to a file prints the note as <name>.pdf in the download folder", async () => {
    // A cancelled dialog lets its print operation go; the next one still opens.
    keys(await openPrintDialog(win), "Escape");
    await waitFor(() => windowIds("^Print$").length === 0, "the cancelled dialog to close");
    const dialog = await openPrintDialog(win);
    // "Print to File", the only printer here, is the first row of the list;
    // choosing it and pressing Return prints to its default file. The list
    // fills in after the dialog shows, and until it has the row, the click
    // selects nothing and Return does not print: the user clicks and presses
    // Return again until the dialog closes.
    const shot = keptPath("print-dialog.png");
    for (let attempt = 0; windowIds("^Print$").length > 0; attempt++) {
      if (attempt === 10) throw new Error("the print dialog never printed");
      try {
        execFileSync("xdotool", ["mousemove", "--window", dialog, "90", "86", "click", "1"]);
        execFileSync("import", ["-window", "root", shot]);
        keys(dialog, "Return");
      } catch {
        // The dialog went away under the click: the loop's check decides.
      }
      await within(() => windowIds("^Print$").length === 0, 3000);
    }
    console.log(`print dialog: ${shot}`);
    const pdf = join(home, "Downloads", `${note}.pdf`);
    // Complete once the file ends with its end-of-file mark.
    await waitFor(
      () => existsSync(pdf) && readFileSync(pdf, "latin1").trimEnd().endsWith("%%EOF"),
      "the printed file",
      60000,
    );
    const printed = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
    expect(printed).toContain("Export check");
    expect(printed).toContain("Some words here.");
    expect(printed).not.toContain("Export ▾");
    expect(existsSync(join(home, "output.pdf"))).toBe(false);
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    expect(info).toMatch(new RegExp(`^Title: +${note.replace(/[$()]/g, "\\$&")}$`, "m"));
    execFileSync("pdftoppm", ["-png", "-r", "50", "-f", "1", "-l", "1", pdf, keptPath("printed")]);
    console.log(`printed page: ${keptPath("printed-1.png")}`);
  });
});
