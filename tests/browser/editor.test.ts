// The editor inside the window: the search panel and the text measure.
import { afterEach, describe, expect, it } from "vitest";
import { openPage, type PageUnderTest } from "./browser";

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

async function openNote(): Promise<PageUnderTest> {
  const p = await openPage();
  await p.page.getByRole("button", { name: /Open file…/ }).click();
  await p.page.locator(".cm-content").click();
  await p.page.keyboard.press("Control+Home");
  return p;
}

describe("editor in the window", () => {
  it("opens the search panel above the text; find next and previous move between matches", async () => {
    current = await openNote();
    const { page } = current;
    await page.keyboard.press("Control+f");
    const panel = page.locator(".cm-panels-top .cm-search");
    await panel.waitFor();
    const panelBox = await panel.boundingBox();
    const contentBox = await page.locator(".cm-content").boundingBox();
    expect(panelBox!.y).toBeLessThan(contentBox!.y);

    // "the" occurs on three lines of the note: "by the window", "Label the jars", "they".
    await page.keyboard.type("the");
    const selectedLine = () =>
      page.evaluate(
        () =>
          document.querySelector(".cm-searchMatch-selected")?.closest(".cm-line")?.textContent ??
          null,
      );
    // Presses 100 ms apart, as a person makes them: a repeat inside 60 ms counts as one.
    const press = async (keys: string) => {
      await page.waitForTimeout(100);
      await page.keyboard.press(keys);
    };
    await press("Control+g");
    await expect.poll(selectedLine).toBe("- A *reading corner* by the window");
    await press("Control+g");
    await expect.poll(selectedLine).toBe("- Label the jars with `YYYY-MM` dates");
    await press("Control+Shift+g");
    await expect.poll(selectedLine).toBe("- A *reading corner* by the window");
    expect(current.errors).toEqual([]);
  });

  it("sets the text measure by mode and the status bar's width choice", async () => {
    current = await openNote();
    const { page } = current;
    const measure = () =>
      page.evaluate(() => {
        const content = document.querySelector(".cm-content")!.getBoundingClientRect().width;
        const scroller = document.querySelector(".cm-scroller")!.clientWidth;
        return { content, scroller };
      });
    const expected: Record<string, Record<string, (scroller: number) => number>> = {
      narrow: { rendered: () => 640, code: () => 600 },
      wide: { rendered: () => 880, code: () => 880 },
      full: { rendered: (s) => s - 64, code: (s) => s - 64 },
    };
    for (const [width, label] of [
      ["wide", "Wide"],
      ["full", "Full"],
      ["narrow", "Narrow"],
    ]) {
      await page.locator(".width-btn").click();
      await page.locator(".menu-item", { hasText: label }).click();
      expect(await page.locator(".editor-scroll").getAttribute("data-width")).toBe(width);
      for (const mode of ["rendered", "code"]) {
        await page
          .locator(
            `.toggle [aria-label='${mode === "code" ? "Markdown source" : "Rendered view"}']`,
          )
          .click();
        const { content, scroller } = await measure();
        expect(content, `${width} ${mode}`).toBeCloseTo(expected[width][mode](scroller), 0);
      }
    }
    // The choice is kept as a setting and read back when the page starts.
    await page.locator(".width-btn").click();
    await page.locator(".menu-item", { hasText: "Wide" }).click();
    await page.reload();
    await page.getByRole("button", { name: /Open file…/ }).click();
    expect(await page.locator(".editor-scroll").getAttribute("data-width")).toBe("wide");
  });

  // A measure wider than the editor (wide beside the open sidebar, narrow in
  // a small window) keeps 32px free on each side, and its lines stay inside.
  it.each([
    { width: "Wide", viewport: { width: 900, height: 700 } },
    { width: "Narrow", viewport: { width: 680, height: 600 } },
  ])("keeps the $width column inside a narrow editor", async ({ width, viewport }) => {
    current = await openPage(viewport);
    const { page } = current;
    await page.getByRole("button", { name: /Open file…/ }).click();
    await page.locator(".width-btn").click();
    await page.locator(".menu-item", { hasText: width }).click();
    for (const mode of ["Markdown source", "Rendered view"]) {
      await page.locator(`.toggle [aria-label='${mode}']`).click();
      const box = await page.evaluate(() => {
        const scroller = document.querySelector(".cm-scroller")!;
        const s = scroller.getBoundingClientRect();
        const c = document.querySelector(".cm-content")!.getBoundingClientRect();
        const lines = [...document.querySelectorAll(".cm-line")].map(
          (l) => l.getBoundingClientRect().right,
        );
        return {
          left: c.left - s.left,
          right: s.left + scroller.clientWidth - c.right,
          lineRight: Math.max(...lines),
          scrollerRight: s.left + scroller.clientWidth,
          overflow: scroller.scrollWidth - scroller.clientWidth,
        };
      });
      expect(box.left, mode).toBeCloseTo(32, 0);
      expect(box.right, mode).toBeCloseTo(32, 0);
      expect(box.lineRight, mode).toBeLessThanOrEqual(box.scrollerRight - 31);
      expect(box.overflow, mode).toBe(0);
    }
  });
});
