// The rendered mode in a plain browser: task boxes, tables and diagrams
// answer clicks, links inside the editor stay put, and a large note with many
// tables and diagrams opens and scrolls.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openPage, type PageUnderTest } from "./browser";

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

// Opens the demonstration note and replaces its text by `text`, pasted as a
// user would; the cursor ends after the pasted text.
async function showNote(text: string): Promise<PageUnderTest> {
  const p = await openPage();
  await p.page.getByRole("button", { name: /Open file…/ }).click();
  await p.page.locator(".cm-content").click();
  await p.page.keyboard.press("Control+a");
  await p.page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    document
      .querySelector(".cm-content")!
      .dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
      );
  }, text);
  return p;
}

// The text of the line that holds the cursor, read from the editor's DOM.
const cursorLine = (page: Page) =>
  page.evaluate(() => {
    const selection = document.getSelection()!;
    const node = selection.focusNode;
    const element = node instanceof Element ? node : node?.parentElement;
    return element?.closest(".cm-line")?.textContent ?? null;
  });

const TABLE = "| Fruit | Count |\n|---|---:|\n| apple | 3 |\n| [pear](/?open=/etc/passwd) |  |";

describe("rendered mode in the window", () => {
  it("a click on a task box toggles it and leaves the cursor where it was", async () => {
    current = await showNote("- [ ] alpha\n- [x] beta\n\nend");
    const { page } = current;
    await page.locator(".cm-rm-checkbox").first().click();
    await expect.poll(() => page.locator(".cm-rm-checkbox.checked").count()).toBe(2);
    expect(await cursorLine(page)).toBe("end");
    await page.locator(".cm-rm-checkbox").nth(1).click();
    await expect.poll(() => page.locator(".cm-rm-checkbox.checked").count()).toBe(1);
    await page.keyboard.press("Control+z");
    await expect.poll(() => page.locator(".cm-rm-checkbox.checked").count()).toBe(2);
    expect(current.errors).toEqual([]);
  });

  it("a click on a table cell shows the source with the cursor in that cell", async () => {
    current = await showNote(`Intro\n\n${TABLE}\n\nend`);
    const { page } = current;
    const cells = page.locator(".cm-rm-table td");
    expect(await cells.allTextContents()).toEqual(["apple", "3", "pear", ""]);
    await cells.nth(1).click();
    await page.keyboard.type("1");
    await expect.poll(() => cursorLine(page)).toBe("| apple | 13 |");
    expect(await page.locator(".cm-rm-src").count()).toBe(4);

    // Away from the table it is drawn again; the empty cell takes the cursor
    // at its closing bar.
    await page.keyboard.press("Control+End");
    await page.locator(".cm-rm-table td").nth(3).click();
    await page.keyboard.type("9");
    await expect.poll(() => cursorLine(page)).toBe("| [pear](/?open=/etc/passwd) |  9|");
    expect(current.errors).toEqual([]);
  });

  it("links in a table or a diagram do not take the page anywhere", async () => {
    current = await showNote(
      `${TABLE}\n\n\`\`\`mermaid\ngraph TD\nA[Go]-->B\nclick A href "/?open=/etc/passwd"\n\`\`\`\n\nend`,
    );
    const { page, url } = current;
    const popups: string[] = [];
    page.context().on("page", (p) => popups.push(p.url()));
    await page.locator(".cm-rm-mermaid svg").waitFor();
    for (const [locator, modifiers] of [
      [page.locator(".cm-rm-table a"), []],
      [page.locator(".cm-rm-table a"), ["Control"]],
      [page.locator(".cm-rm-mermaid svg .node").first(), []],
    ] as const) {
      await page.keyboard.press("Control+End");
      await locator.click({ modifiers: [...modifiers] });
      await page.waitForTimeout(300);
      expect(page.url()).toBe(url);
    }
    await page.locator(".cm-rm-table a").click({ button: "middle" });
    await page.waitForTimeout(300);
    expect(page.url()).toBe(url);
    expect(popups).toEqual([]);
    expect(current.errors).toEqual([]);
  });

  it("a click on a diagram shows its code with the cursor on the opening fence", async () => {
    current = await showNote("Intro\n\n```mermaid\ngraph LR\nA-->B\n```\n\nend");
    const { page } = current;
    const diagram = page.locator(".cm-rm-mermaid svg");
    await diagram.waitFor();
    expect(await page.locator(".cm-rm-mermaid").getAttribute("class")).toBe("cm-rm-mermaid");
    await diagram.click();
    expect(await cursorLine(page)).toBe("```mermaid");
    await page.keyboard.type("x");
    await expect.poll(() => cursorLine(page)).toBe("x```mermaid");
    expect(current.errors).toEqual([]);
  });

  it("a 1 MB note with 50 tables and 20 diagrams opens and scrolls to its end", async () => {
    const parts: string[] = [];
    let section = 0;
    while (parts.join("\n").length < 1024 * 1024 - 400) {
      section++;
      parts.push(
        `## Section ${section}`,
        "",
        `Some *text* and **more**, a [link](https://a.org/${section}).`,
        "",
      );
      parts.push("- [ ] a task", "- an item", "");
      if (section % 30 === 0 && section / 30 <= 50) parts.push(TABLE, "");
      if (section % 75 === 0 && section / 75 <= 20)
        parts.push("```mermaid", `graph TD`, `A${section}-->B${section}`, "```", "");
      parts.push("Filler words that make the note long enough to weigh a megabyte. ".repeat(8), "");
    }
    const text = parts.join("\n");
    expect(text.split(TABLE).length - 1).toBe(50);
    expect(text.split("```mermaid").length - 1).toBe(20);
    current = await showNote(text);
    const { page } = current;
    await page.keyboard.press("Control+Home");
    const seen = { tables: 0, diagrams: 0 };
    for (let step = 0; step < 1000; step++) {
      const done = await page.evaluate(() => {
        const scroller = document.querySelector(".cm-scroller")!;
        scroller.scrollTop += scroller.clientHeight * 2;
        return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2;
      });
      // The editor parses what comes into view when the page is idle; then
      // a frame draws what the parse found.
      await page.evaluate(
        () =>
          new Promise((r) =>
            requestIdleCallback(() => requestAnimationFrame(() => r(null)), { timeout: 1000 }),
          ),
      );
      const counts = await page.evaluate(() => ({
        tables: document.querySelectorAll(".cm-rm-table").length,
        diagrams: document.querySelectorAll(".cm-rm-mermaid").length,
      }));
      seen.tables = Math.max(seen.tables, counts.tables);
      seen.diagrams = Math.max(seen.diagrams, counts.diagrams);
      if (done) break;
    }
    expect(seen.tables).toBeGreaterThan(0);
    expect(seen.diagrams).toBeGreaterThan(0);
    // Back up to the last diagram: it is drawn once it is in view.
    await page.evaluate(async () => {
      const scroller = document.querySelector(".cm-scroller")!;
      while (!document.querySelector(".cm-rm-mermaid") && scroller.scrollTop > 0) {
        scroller.scrollTop -= scroller.clientHeight;
        await new Promise((r) => requestAnimationFrame(r));
      }
      document.querySelector(".cm-rm-mermaid")!.scrollIntoView();
    });
    await page.locator(".cm-rm-mermaid svg").first().waitFor({ timeout: 30000 });
    expect(current.errors).toEqual([]);
  });
});
