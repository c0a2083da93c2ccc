// Opening, editing and saving the demonstration note in a plain browser.
import { afterEach, describe, expect, it } from "vitest";
import { openPage, type PageUnderTest } from "./browser";

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

describe("a note end to end in a plain browser", () => {
  it("opens from the welcome screen, gains the bullet when edited, and Ctrl+S saves it", async () => {
    current = await openPage();
    const { page } = current;
    expect(await page.title()).toBe("Tavro");
    await page.getByRole("button", { name: /Open file…/ }).click();
    await page.locator(".cm-content").waitFor();
    expect(await page.title()).toBe("ideas.md — Tavro");
    expect(await page.locator(".status-left").textContent()).toBe("Saved");

    // The opened note has the keyboard: typing needs no click first.
    await expect
      .poll(() => page.evaluate(() => !!document.activeElement?.closest(".cm-editor")))
      .toBe(true);
    // Its "Opening…" notice drops keys until the note is drawn.
    await expect.poll(() => page.locator(".opening-scrim").count()).toBe(0);
    await page.keyboard.press("Control+End");
    await page.keyboard.type("\nOne more line.");
    expect(await page.title()).toBe("• ideas.md — Tavro");
    expect(await page.locator(".status-left").textContent()).toBe("Edited — Ctrl+S to save");

    await page.keyboard.press("Control+s");
    await expect.poll(() => page.title()).toBe("ideas.md — Tavro");
    expect(await page.locator(".status-left").textContent()).toBe("Saved");
    expect(await page.locator(".cm-content").textContent()).toContain("One more line.");
    expect(current.errors).toEqual([]);
  });

  it("Ctrl+Shift+E switches to the source and the counts show lines", async () => {
    current = await openPage();
    const { page } = current;
    await page.getByRole("button", { name: /Open file…/ }).click();
    await page.locator(".cm-content").click();
    expect(await page.locator(".status-right > span").textContent()).toMatch(/^\d+ words$/);
    await page.keyboard.press("Control+Shift+E");
    expect(await page.locator(".toggle .on").textContent()).toBe("</>");
    expect(await page.locator(".status-right > span").textContent()).toMatch(
      /^\d+ words · 10 lines$/,
    );
  });
});
