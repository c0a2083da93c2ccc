// The page shell in a plain browser: the framed window card and the theme
// attribute choosing the token set.
import { afterEach, describe, expect, it } from "vitest";
import { openPage, type PageUnderTest } from "./browser";

let current: PageUnderTest | undefined;
afterEach(async () => {
  await current?.close();
  current = undefined;
});

const canvas = (p: PageUnderTest) =>
  p.page.evaluate(() => getComputedStyle(document.body).backgroundColor);

describe("page shell", () => {
  it("draws the window as a 1000 × 680 card in a plain browser", async () => {
    current = await openPage({ width: 1280, height: 800 });
    const box = await current.page.locator(".app[data-frame='browser'] > .window").boundingBox();
    expect(box && [box.width, box.height]).toEqual([1000, 680]);
    expect(current.errors).toEqual([]);
  });

  it("shrinks the card to the viewport less 28 px on each side", async () => {
    current = await openPage({ width: 800, height: 600 });
    const box = await current.page.locator(".window").boundingBox();
    expect(box && [box.x, box.y, box.width, box.height]).toEqual([28, 28, 744, 544]);
    const doc = await current.page.evaluate(() => [
      document.documentElement.scrollHeight,
      window.innerHeight,
    ]);
    expect(doc[0]).toBe(doc[1]);
  });

  it.each([
    { system: "light", attribute: null, expected: "rgb(236, 235, 231)" },
    { system: "dark", attribute: null, expected: "rgb(15, 15, 16)" },
    { system: "dark", attribute: "light", expected: "rgb(236, 235, 231)" },
    { system: "light", attribute: "dark", expected: "rgb(15, 15, 16)" },
  ] as const)(
    "system $system with data-theme $attribute",
    async ({ system, attribute, expected }) => {
      current = await openPage({ colorScheme: system });
      // The window follows its "system" setting as it mounts (no attribute);
      // the attribute is set after that, as a settings change would.
      await current.page.waitForSelector(".app");
      await current.page.evaluate(
        () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
      );
      await current.page.evaluate((value) => {
        if (value) document.documentElement.setAttribute("data-theme", value);
      }, attribute);
      expect(await canvas(current)).toBe(expected);
    },
  );

  it("recolours without a reload when the system scheme changes", async () => {
    current = await openPage({ colorScheme: "dark" });
    const shown = () => current!.page.evaluate(() => document.documentElement.dataset.theme);
    expect(await canvas(current)).toBe("rgb(15, 15, 16)");
    expect(await shown()).toBe("dark");
    await current.page.emulateMedia({ colorScheme: "light" });
    // The change reaches the page as an event of its own.
    await current.page.waitForFunction(() => document.documentElement.dataset.theme === "light");
    expect(await canvas(current)).toBe("rgb(236, 235, 231)");
  });

  it.each(["light", "dark"] as const)(
    "the first frame already shows the %s system theme",
    async (system) => {
      current = await openPage({
        colorScheme: system,
        // Notes the root's theme as the first frame is drawn.
        beforeLoad: async (page) => {
          await page.addInitScript(() => {
            requestAnimationFrame(() => {
              (window as unknown as { firstFrameTheme: string | null }).firstFrameTheme =
                document.documentElement.getAttribute("data-theme");
            });
          });
        },
      });
      await current.page.waitForFunction(() => "firstFrameTheme" in window);
      expect(
        await current.page.evaluate(
          () => (window as unknown as { firstFrameTheme: string | null }).firstFrameTheme,
        ),
      ).toBe(system);
    },
  );

  it("declares the 34 font faces from files under /assets/, woff2 first, each for its subset's range", async () => {
    current = await openPage();
    const faces = await current.page.evaluate(() =>
      [...document.styleSheets]
        .flatMap((sheet) => [...sheet.cssRules])
        .filter((rule): rule is CSSFontFaceRule => rule instanceof CSSFontFaceRule)
        .map((rule) => ({
          family: rule.style.getPropertyValue("font-family").replace(/["']/g, ""),
          src: rule.style.getPropertyValue("src"),
          display: rule.style.getPropertyValue("font-display"),
          range: rule.style.getPropertyValue("unicode-range"),
        })),
    );
    expect(faces.filter((f) => f.family === "IBM Plex Sans")).toHaveLength(24);
    expect(faces.filter((f) => f.family === "IBM Plex Mono")).toHaveLength(10);
    for (const face of faces) {
      expect(face.src).toMatch(
        /^url\("?\/assets\/[^")]+\.woff2"?\) format\("woff2"\), url\("?\/assets\/[^")]+\.woff"?\) format\("woff"\)$/,
      );
      expect(face.display).toBe("swap");
      expect(face.range, face.src).toMatch(/^U\+[0-9A-F]/i);
    }
  });

  it("fetches only the mono subsets of the characters it draws", async () => {
    current = await openPage();
    const fetched = await current.page.evaluate(async () => {
      const code = document.createElement("code");
      code.style.fontFamily = "var(--font-mono)";
      code.textContent = "Привет, мир";
      document.body.appendChild(code);
      await document.fonts.load('13px "IBM Plex Mono"', code.textContent);
      await document.fonts.ready;
      return performance
        .getEntriesByType("resource")
        .map((e) => e.name)
        .filter((name) => name.includes("ibm-plex-mono-"))
        .map((name) => name.replace(/^.*ibm-plex-mono-([a-z-]+)-\d00-normal.*$/, "$1"));
    });
    expect(fetched).toContain("cyrillic");
    for (const subset of ["cyrillic-ext", "vietnamese", "latin-ext"])
      expect(fetched).not.toContain(subset);
  });

  it("loads the document with no inline script or style", async () => {
    current = await openPage();
    const html = await (await fetch(current.url)).text();
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
    expect(html).not.toMatch(/<style|style=/);
    expect(html).toMatch(/<div id="root"><\/div>/);
  });
});
