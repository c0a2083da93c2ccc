// Serves the built page (`dist`) on a loopback port and opens it in Debian's
// Chromium through playwright-core.
import { chromium, type Browser, type Page } from "playwright-core";
import { preview, type PreviewServer } from "vite";
// Debian's Chromium, kept off the network it cannot reach here.
import launchOptions from "./chromium.json";

export interface PageUnderTest {
  page: Page;
  url: string;
  errors: string[];
  close(): Promise<void>;
}

export async function openPage(
  options: { colorScheme?: "light" | "dark"; width?: number; height?: number } = {},
): Promise<PageUnderTest> {
  const server: PreviewServer = await preview({
    preview: { port: 0, host: "127.0.0.1", strictPort: false },
    logLevel: "silent",
  });
  const address = server.httpServer.address();
  const port = typeof address === "object" && address ? address.port : 0;
  const browser: Browser = await chromium.launch(launchOptions);
  const context = await browser.newContext({
    colorScheme: options.colorScheme ?? "light",
    viewport: { width: options.width ?? 1280, height: options.height ?? 800 },
  });
  const page = await context.newPage();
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
  const url = `http://127.0.0.1:${port}/`;
  await page.goto(url);
  return {
    page,
    url,
    errors,
    async close() {
      await browser.close();
      await new Promise<void>((r) => server.httpServer.close(() => r()));
    },
  };
}
