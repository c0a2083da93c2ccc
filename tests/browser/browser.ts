// Serves the built page (`dist`), or a test page from the sources, on a
// loopback port and opens it in Debian's Chromium through playwright-core.
import { chromium, type Browser, type Page } from "playwright-core";
import { mkdtempSync, rmSync } from "node:fs";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer, preview, type PreviewServer, type ViteDevServer } from "vite";
// Debian's Chromium, kept off the network it cannot reach here.
import launchOptions from "./chromium.json";

export interface PageUnderTest {
  page: Page;
  url: string;
  errors: string[];
  close(): Promise<void>;
}

interface Served {
  port: number;
  close(): Promise<void>;
}

/** The built page, as the program embeds it. */
async function serveBuilt(): Promise<Served> {
  const server: PreviewServer = await preview({
    preview: { port: 0, host: "127.0.0.1", strictPort: false },
    logLevel: "silent",
  });
  return {
    port: portOf(server.httpServer.address()),
    close: () => new Promise<void>((r) => server.httpServer.close(() => r())),
  };
}

/** The sources, for a test page under tests/browser/pages that mounts the page's own components. */
async function serveSources(): Promise<Served> {
  // A cache of its own, out of the shared node_modules: two servers that
  // shared one (two test runs on one machine) rewrote each other's prepared
  // modules, and a page then waited forever for a module replaced under it.
  const cacheDir = mkdtempSync(join(tmpdir(), "tavro-browser-vite-"));
  const server: ViteDevServer = await createServer({
    server: { port: 0, host: "127.0.0.1", strictPort: false, hmr: false },
    cacheDir,
    logLevel: "silent",
  });
  await server.listen();
  return {
    port: portOf(server.httpServer!.address()),
    async close() {
      await server.close();
      rmSync(cacheDir, { recursive: true, force: true });
    },
  };
}

const portOf = (address: string | AddressInfo | null) =>
  typeof address === "object" && address ? address.port : 0;

/** The page's uncaught errors, console errors and failed loads, as they come. */
export function watchErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    // Failed loads are judged by their responses below.
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource"))
      errors.push(m.text());
  });
  page.on("response", (r) => {
    // The browser asks for a favicon of its own accord; the page has none.
    if (r.status() >= 400 && !r.url().endsWith("/favicon.ico"))
      errors.push(`${r.status()} ${r.url()}`);
  });
  return errors;
}

export async function openPage(
  options: {
    colorScheme?: "light" | "dark";
    width?: number;
    height?: number;
    /** A test page under tests/browser/pages instead of the built page. */
    testPage?: string;
    /** Runs on the new page before it loads (init scripts). */
    beforeLoad?: (page: Page) => Promise<void>;
  } = {},
): Promise<PageUnderTest> {
  const server = options.testPage ? await serveSources() : await serveBuilt();
  const browser: Browser = await chromium.launch(launchOptions);
  const context = await browser.newContext({
    colorScheme: options.colorScheme ?? "light",
    viewport: { width: options.width ?? 1280, height: options.height ?? 800 },
  });
  const page = await context.newPage();
  const errors = watchErrors(page);
  await options.beforeLoad?.(page);
  const url = `http://127.0.0.1:${server.port}/`;
  await page.goto(options.testPage ? `${url}tests/browser/pages/${options.testPage}` : url);
  return {
    page,
    url,
    errors,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
