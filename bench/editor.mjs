// Typing latency of the editor in a 1 MB, 20,000-line Markdown document
// against the same in a 1 KB document, measured in one run: per key press,
// the time from the keydown to the next painted frame, in headless Chromium.
// The two documents take turns, a round of key presses each, so that both see
// the same machine conditions. Prints the medians, the 95th percentiles and
// the ratio of the medians.
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build, preview } from "vite";
import { reportRow } from "./report.mjs";
import launchOptions from "../tests/browser/chromium.json" with { type: "json" };

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = join(root, "bench", "editor");
const outDir = join(root, "bench", "out");
const rounds = Math.max(7, Number(process.argv[2] ?? 7));
const keysPerRound = 50;
const warmUpKeys = 20;
const text = typed(warmUpKeys + rounds * keysPerRound);

// Words and spaces only, so the typing never changes the document's structure.
function typed(length) {
  const words = "while the notes grow longer the typing should feel the same ".repeat(20);
  return words.slice(0, length);
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function open(context, url, doc) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${url}?doc=${doc}`);
  await page.waitForFunction(() => window.bench && document.querySelector(".cm-content"));
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  const info = await page.evaluate(() => window.bench.document);
  const at = await page.evaluate(() => window.bench.placeCursorInMiddle());
  const length = await page.evaluate(() => window.bench.length());
  return { page, doc, info, at, length, typed: 0, errors };
}

// Types the next `count` characters one key press at a time, each waiting for
// its frame before the next is pressed.
async function type(subject, count) {
  await subject.page.bringToFront();
  for (let i = 0; i < count; i++) {
    await subject.page.keyboard.type(text[subject.typed]);
    subject.typed += 1;
    await subject.page.evaluate((n) => window.bench.delays(n).then(() => undefined), subject.typed);
  }
}

async function check(subject) {
  const { page, at, length, typed: count } = subject;
  const [now, inserted] = await page.evaluate(
    ([from, n]) => [window.bench.length(), window.bench.slice(from, n)],
    [at, count],
  );
  if (now !== length + count || inserted !== text.slice(0, count))
    throw new Error(`${subject.doc}: the typed text did not arrive where it was typed`);
  if (subject.errors.length) throw new Error(`${subject.doc}: ${subject.errors.join("; ")}`);
  const delays = await page.evaluate(() => window.bench.delays(0));
  return delays.slice(warmUpKeys);
}

function size(bytes) {
  return bytes >= 1024 * 1024 ? `${bytes / (1024 * 1024)} MB` : `${bytes / 1024} KB`;
}

await build({
  root: pageDir,
  configFile: false,
  base: "./",
  logLevel: "warn",
  build: { outDir, emptyOutDir: true, chunkSizeWarningLimit: 8192 },
});
const server = await preview({
  root: pageDir,
  configFile: false,
  logLevel: "silent",
  build: { outDir },
  preview: { port: 0, host: "127.0.0.1", strictPort: false },
});
const address = server.httpServer.address();
const url = `http://127.0.0.1:${address.port}/`;
const browser = await chromium.launch(launchOptions);
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const large = await open(context, url, "large");
  const small = await open(context, url, "small");
  for (const subject of [large, small]) await type(subject, warmUpKeys);
  for (let round = 0; round < rounds; round++) {
    const order = round % 2 ? [small, large] : [large, small];
    for (const subject of order) await type(subject, keysPerRound);
  }
  const results = [];
  for (const subject of [large, small]) {
    const delays = await check(subject);
    results.push({
      name: size(subject.info.bytes),
      lines: subject.info.lines,
      median: percentile(delays, 50),
      p95: percentile(delays, 95),
    });
  }
  const [l, s] = results;
  const ms = (v) => v.toFixed(1);
  console.log(
    `typing (${rounds * keysPerRound} keys each, ${l.lines} and ${s.lines} lines): ` +
      `1 MB p95 ${ms(l.p95)} ms, 1 KB p95 ${ms(s.p95)} ms`,
  );
  console.log(
    `typing: ${l.name} median ${ms(l.median)} ms, ${s.name} median ${ms(s.median)} ms, ` +
      `ratio ${(l.median / s.median).toFixed(2)}`,
  );
  // The whole program's typing is the figure judged; this one is the editor alone.
  reportRow(
    "ratio",
    "typing, editor alone in headless Chromium, 1 MB vs 1 KB",
    l.median / s.median,
    "-",
  );
} finally {
  await browser.close();
  await new Promise((resolve) => server.httpServer.close(() => resolve()));
}
