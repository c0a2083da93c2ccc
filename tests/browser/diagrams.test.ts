// The diagram service with the real library in Chromium, under the page's
// content-security policy: every kind of diagram renders, nothing is
// refused by the policy, and hostile diagram sources run no script.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { build, preview, type PreviewServer } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { watchErrors } from "./browser";
import launchOptions from "./chromium.json";
import type { DiagramsPage } from "./diagrams/main";

declare const window: { diagrams: DiagramsPage; __ran?: boolean };

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

/** The policy the program serves its page with, read from the descriptor. */
function pagePolicy(): string {
  const header = readFileSync(join(root, "native/src/descriptor/descriptor.h"), "utf8");
  // The declaration's string literals, up to the semicolon that ends it.
  const declaration = /kContentSecurityPolicy =([\s\S]*?);\n/.exec(header);
  if (!declaration) throw new Error("no policy in the descriptor");
  return [...declaration[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]).join("");
}

const DIAGRAMS: [string, string][] = [
  ["flowchart", "flowchart LR\n  A[Start] --> B{Choice}\n  B -->|yes| C[Done]\n  B -->|no| A"],
  ["flowchart (graph)", "graph TD\n  a --> b"],
  ["sequence", "sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi"],
  ["class", "classDiagram\n  Animal <|-- Duck\n  Animal : +int age\n  Duck : +swim()"],
  ["state", "stateDiagram-v2\n  [*] --> Still\n  Still --> Moving\n  Moving --> [*]"],
  ["entity relationship", "erDiagram\n  CUSTOMER ||--o{ ORDER : places"],
  ["user journey", "journey\n  title A day\n  section Morning\n    Coffee: 5: Me"],
  [
    "gantt",
    "gantt\n  dateFormat YYYY-MM-DD\n  section Work\n  Draft :a1, 2024-01-01, 3d\n  Review :after a1, 2d",
  ],
  ["pie", 'pie title Pets\n  "Dogs" : 386\n  "Cats" : 85'],
  [
    "quadrant",
    "quadrantChart\n  x-axis Low --> High\n  y-axis Low --> High\n  quadrant-1 Plan\n  Item A: [0.3, 0.6]",
  ],
  [
    "requirement",
    "requirementDiagram\n  requirement r1 {\n    id: 1\n    text: the text\n    risk: high\n    verifymethod: test\n  }",
  ],
  ["git graph", "gitGraph\n  commit\n  branch dev\n  commit\n  checkout main\n  merge dev"],
  ["C4", 'C4Context\n  Person(user, "User")\n  System(app, "App")\n  Rel(user, app, "Uses")'],
  ["mindmap", "mindmap\n  root((Notes))\n    Ideas\n    Tasks"],
  ["timeline", "timeline\n  title History\n  2023 : Started\n  2024 : Shipped"],
  ["sankey", "sankey-beta\n\nA,B,10\nA,C,5"],
  ["xy chart", 'xychart-beta\n  x-axis [a, b, c]\n  y-axis "Count" 0 --> 10\n  bar [3, 7, 5]'],
  ["block", "block-beta\n  columns 2\n  a b"],
  ["packet", 'packet-beta\n  0-15: "Source"\n  16-31: "Target"'],
  ["kanban", "kanban\n  Todo\n    [Write]\n  Done\n    [Read]"],
  [
    "architecture",
    "architecture-beta\n  service db(database)[Database]\n  service api(server)[API]\n  db:L -- R:api",
  ],
  ["radar", 'radar-beta\n  axis a, b, c\n  curve x["X"]{1, 2, 3}'],
  ["treemap", 'treemap\n"Root"\n    "A": 10\n    "B": 20'],
];

let server: PreviewServer;
let browser: Browser;
let page: Page;
let outDir: string;
let errors: string[] = [];

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), "tavro-diagrams-"));
  await build({
    root: join(root, "tests/browser/diagrams"),
    configFile: false,
    base: "/",
    logLevel: "warn",
    build: { outDir, emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 8192 },
  });
  server = await preview({
    root: join(root, "tests/browser/diagrams"),
    configFile: false,
    logLevel: "silent",
    build: { outDir },
    preview: {
      port: 0,
      host: "127.0.0.1",
      strictPort: false,
      headers: { "Content-Security-Policy": pagePolicy() },
    },
  });
  const address = server.httpServer.address();
  const port = typeof address === "object" && address ? address.port : 0;
  browser = await chromium.launch(launchOptions);
  page = await browser.newPage();
  errors = watchErrors(page);
  page.on("dialog", (d) => {
    errors.push(`dialog: ${d.message()}`);
    void d.dismiss();
  });
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.waitForFunction(() => "diagrams" in window);
}, 180_000);

afterAll(async () => {
  await browser?.close();
  if (server) await new Promise<void>((r) => server.httpServer.close(() => r()));
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

describe("the diagram service in Chromium under the page's policy", () => {
  it("keeps the library out of the page's start-up code and loads it only on the first render", async () => {
    const entry = /<script type="module"[^>]* src="\/(assets\/[^"]+\.js)"/.exec(
      readFileSync(join(outDir, "index.html"), "utf8"),
    )![1];
    expect(readFileSync(join(outDir, entry), "utf8")).not.toMatch(/getRegisteredDiagramsMetadata/);
    const chunks = readdirSync(join(outDir, "assets")).filter((name) => name.endsWith(".js"));
    expect(
      chunks.some((name) =>
        readFileSync(join(outDir, "assets", name), "utf8").includes(
          "getRegisteredDiagramsMetadata",
        ),
      ),
    ).toBe(true);
    const loaded = await page.evaluate(() =>
      performance.getEntriesByType("resource").map((e) => e.name),
    );
    expect(loaded.filter((url) => url.endsWith(".js"))).toHaveLength(1);
  });

  it.each(DIAGRAMS)("renders a %s diagram in light, dark and export", async (_, source) => {
    for (const variant of ["light", "dark", "export"] as const) {
      const error = await page.evaluate(([s, v]) => window.diagrams.show(s, v), [
        source,
        variant,
      ] as const);
      expect(error).toBeNull();
    }
    const svg = await page.evaluate(
      (s) => (window.diagrams.cachedMermaid(s, "dark") as { svg: string }).svg,
      source,
    );
    expect(svg).toMatch(/^<svg[^>]* id="tavro-mermaid-\d+"/);
    expect(errors).toEqual([]);
    expect(await page.evaluate(() => window.diagrams.violations)).toEqual([]);
  });

  it("answers an invalid diagram with the library's message and leaves no element behind", async () => {
    const result = await page.evaluate(() =>
      window.diagrams.renderMermaid("flowchart LR\n  A -->", "light"),
    );
    expect(result).toEqual({ error: expect.stringMatching(/Parse error|Syntax error/) });
    expect(
      await page.evaluate(() => document.querySelectorAll("[id^='dtavro-mermaid']").length),
    ).toBe(0);
  });

  it.each([
    [
      "an init directive asking for loose security, with click callbacks",
      '%%{init: {"securityLevel": "loose", "startOnLoad": true}}%%\nflowchart LR\n  A --> B\n  click A call alert("x")\n  click B href "javascript:window.__ran=true"',
    ],
    [
      "labels holding markup with event handlers",
      'flowchart LR\n  A["<img src=x onerror=window.__ran=true>"] --> B["<a href=javascript:window.__ran=true>b</a>"]',
    ],
    [
      "a sequence note holding a script element",
      "sequenceDiagram\n  A->>B: <script>window.__ran=true</script>\n  Note right of B: <svg onload=window.__ran=true>",
    ],
  ])("runs no script from %s", async (_, source) => {
    expect(await page.evaluate((s) => window.diagrams.show(s, "light"), source)).toBeNull();
    // What the shown SVG carries that could run: handler attributes, script
    // elements, script links.
    const risky = await page.evaluate(() => {
      const figure = document.querySelector("#out figure:last-child")!;
      return Array.from(figure.querySelectorAll("*")).flatMap((element) => [
        ...(element.localName === "script" ? ["<script>"] : []),
        ...Array.from(element.attributes)
          .filter((a) => /^on/i.test(a.name) || /^\s*javascript:/i.test(a.value))
          .map((a) => `${element.localName} ${a.name}="${a.value}"`),
      ]);
    });
    expect(risky).toEqual([]);
    await page.locator("#out figure").last().click({ force: true, trial: false });
    expect(await page.evaluate(() => window.__ran ?? false)).toBe(false);
    expect(errors.filter((e) => e.startsWith("dialog"))).toEqual([]);
  });
});
