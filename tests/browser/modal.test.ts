// The window's question is modal to the keyboard: nothing typed or tabbed
// while it is shown reaches the note behind it.
import { afterEach, describe, expect, it } from "vitest";
import { openPage, type PageUnderTest } from "./browser";

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

/** The focused element: its text, and whether it is inside the dialog. */
const focus = (p: PageUnderTest) =>
  p.page.evaluate(() => ({
    text: document.activeElement?.textContent ?? "",
    inDialog: !!document.activeElement?.closest("[role='dialog']"),
  }));

/** Tabs both ways round the dialog and beyond, typing after every step. */
async function tabAndType(p: PageUnderTest) {
  const seen: string[] = [];
  for (const key of ["Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Tab", "Tab", "Tab"]) {
    await p.page.keyboard.press(key);
    const f = await focus(p);
    seen.push(f.inDialog ? f.text : `outside: ${f.text}`);
    await p.page.keyboard.type("zz");
  }
  return seen;
}

describe("the question over a note", () => {
  it("keeps Tab, Shift+Tab and typing inside the dialog; the note is unchanged", async () => {
    current = await openPage({ testPage: "modal.html" });
    const { page } = current;
    await page.locator(".cm-content").click();
    await page.keyboard.type("typed ");
    const before = await page.evaluate(() => window.scene.text());
    expect(before).toContain("typed ");

    await page.evaluate(() => window.scene.ask());
    await page.locator("[role='dialog']").waitFor();
    expect(await focus(current)).toEqual({ text: "Save", inDialog: true });
    expect(await tabAndType(current)).toEqual([
      ...["Cancel", "Don't Save", "Save", "Cancel"],
      ...["Save", "Don't Save", "Cancel"],
    ]);
    // A click on the note behind reaches the scrim and cancels; it types nothing.
    await page.mouse.click(5, 5);
    await page.keyboard.type("zz");
    expect(await page.evaluate(() => window.scene.answers)).toEqual(["cancel"]);
    expect(await page.evaluate(() => window.scene.text())).toBe(before);
    expect(current.errors).toEqual([]);
  });

  it("an editor that mounts with the dialog does not take the keyboard", async () => {
    current = await openPage({ testPage: "modal.html" });
    const { page } = current;
    await page.locator(".cm-content").waitFor();
    await page.evaluate(() => window.scene.openAndAsk());
    await page.locator("[role='dialog']").waitFor();
    // The editor focuses itself one frame after it mounts; let a few frames pass.
    await page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
    );
    expect(await focus(current)).toEqual({ text: "Save", inDialog: true });
    await page.keyboard.type("zz");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.type("zz");
    expect(await page.evaluate(() => window.scene.text())).toBe("second note\n");
    expect(await page.locator(".cm-content").textContent()).toBe("second note");
    expect(current.errors).toEqual([]);
  });
});
