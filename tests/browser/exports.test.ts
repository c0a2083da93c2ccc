// The status bar's exports of the demonstration note in a plain browser:
// the HTML file as a download, the fragment on the clipboard, and the print
// root as Chromium prints it, diagrams with their arrowheads.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { standaloneHtml } from "../../src/render/exportHtml";
import { markdownToHtml } from "../../src/render/markdown";
import { openPage, type PageUnderTest } from "./browser";

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

/** Opens the demonstration note and gives it `text` as the user's unsaved edit. */
async function noteWith(text: string): Promise<PageUnderTest> {
  current = await openPage();
  const { page } = current;
  await page.getByRole("button", { name: /Open file…/ }).click();
  await page.locator(".cm-content").click();
  await page.keyboard.press("Control+a");
  await page.keyboard.insertText(text);
  await page.waitForFunction(() => document.title.startsWith("• "));
  return current;
}

async function exportItem(page: PageUnderTest["page"], label: string) {
  await page.locator(".export-btn").click();
  await page.locator(".statusbar .menu-item", { hasText: label }).click();
}

const note = [
  "# Trip & plans",
  "",
  "Some **bold** words and a [link](https://example.org/a_b).",
  "",
  "- [x] packed",
  "",
  "| a | b |",
  "|:--|--:|",
  "| 1 | 2 |",
].join("\n");

const flowchartNote = [
  "# Route",
  "",
  "```mermaid",
  "flowchart LR",
  "  A[Home] --> B[Station]",
  "  B --> C[Airport $& $$ $']",
  "```",
  "",
  "The end.",
].join("\n");

describe("exports in a plain browser", () => {
  it("HTML… downloads the standalone document named after the note", async () => {
    const { page } = await noteWith(note);
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      exportItem(page, "HTML…"),
    ]);
    expect(download.suggestedFilename()).toBe("ideas.html");
    const bytes = readFileSync(await download.path());
    expect(bytes.toString("utf8")).toBe(standaloneHtml("ideas", markdownToHtml(note)));
    expect(current!.errors).toEqual([]);
  });

  it("Copy as HTML puts the fragment on the clipboard as plain text", async () => {
    const { page } = await noteWith(note);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await exportItem(page, "Copy as HTML");
    await expect
      .poll(() => page.evaluate(() => navigator.clipboard.readText()))
      .toBe(markdownToHtml(note));
  });

  it("PDF… prints the print root alone, its diagram drawing its own arrowheads", async () => {
    const { page } = await noteWith(flowchartNote);
    await page.evaluate(() => {
      (window as unknown as { printed: number }).printed = 0;
      window.print = () => void (window as unknown as { printed: number }).printed++;
    });
    await exportItem(page, "PDF…");
    await page.waitForFunction(
      () => (window as unknown as { printed: number }).printed === 1,
      null,
      {
        timeout: 30000,
      },
    );
    const root = page.locator("#print-root");
    expect(await root.locator("h1").textContent()).toBe("Route");
    // The label's "$&", "$$" and "$'" arrive as written.
    expect(await root.locator("figure.mermaid svg").textContent()).toContain("Airport $& $$ $'");

    // A second copy of the same SVG with the service's ids stands before the
    // print root, hidden in print, as the editor's diagram widget would.
    const markers = await page.evaluate(() => {
      const root = document.getElementById("print-root")!;
      const copy = document.createElement("div");
      const svg = root.querySelector("figure svg")!;
      copy.innerHTML = svg.outerHTML.split("print-root-1-").join("");
      document.body.insertBefore(copy, root);
      const refs = [...root.querySelectorAll("[marker-end]")].map(
        (e) => /url\(#([^)]+)\)/.exec(e.getAttribute("marker-end")!)![1],
      );
      return refs.map((id) => root.contains(document.getElementById(id)));
    });
    expect(markers.length).toBeGreaterThan(0);
    expect(markers.every(Boolean)).toBe(true);

    const dir = mkdtempSync(join(tmpdir(), "tavro-export-pdf-"));
    const pdf = join(dir, "route.pdf");
    writeFileSync(pdf, await page.pdf({ format: "A4" }));
    execFileSync("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", pdf, join(dir, "page")]);
    // Page one, for a look: the heading, the flowchart with arrowheads, the text.
    console.log(`printed page: ${join(dir, "page-1.png")}`);
    const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
    expect(text).toContain("Route");
    expect(text).toContain("The end.");
    // Nothing of the window itself is printed.
    expect(text).not.toContain("Export");
    expect(current!.errors).toEqual([]);
  });
});
