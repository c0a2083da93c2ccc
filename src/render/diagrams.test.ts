import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in for the library that records what it is asked and lets each
// test decide how a render answers.
const fake = vi.hoisted(() => ({
  log: [] as string[],
  configs: [] as Record<string, unknown>[],
  loadFailure: null as Error | null,
  initializeFailure: null as Error | null,
  answer: (id: string, source: string): Promise<{ svg: string }> =>
    Promise.resolve({ svg: `<svg id="${id}">${source}</svg>` }),
}));

vi.mock("mermaid", () => {
  const library = {
    initialize(config: Record<string, unknown>) {
      fake.log.push(`initialize ${String(config.theme)}`);
      if (fake.initializeFailure) throw fake.initializeFailure;
      fake.configs.push(config);
    },
    render(id: string, source: string) {
      fake.log.push(`render ${id} ${source}`);
      return fake.answer(id, source);
    },
  };
  return {
    get default() {
      if (fake.loadFailure) throw fake.loadFailure;
      return library;
    },
  };
});

type Service = typeof import("./diagrams");
let service: Service;

// Each test gets the module afresh, with empty caches and a counter at 0.
beforeEach(async () => {
  fake.log = [];
  fake.configs = [];
  fake.loadFailure = null;
  fake.initializeFailure = null;
  fake.answer = (id, source) => Promise.resolve({ svg: `<svg id="${id}">${source}</svg>` });
  vi.resetModules();
  service = await import("./diagrams");
});

afterEach(() => {
  vi.useRealTimers();
  document.documentElement.removeAttribute("data-theme");
  vi.restoreAllMocks();
});

describe("renderMermaid", () => {
  it("initialises the library for the first render and again only when the variant changes", async () => {
    const { renderMermaid } = service;
    await renderMermaid("a", "light");
    await renderMermaid("b", "light");
    await renderMermaid("c", "dark");
    await renderMermaid("d", "light");
    await renderMermaid("e", "export");
    expect(fake.log.filter((line) => line.startsWith("initialize"))).toEqual([
      "initialize default",
      "initialize dark",
      "initialize default",
      "initialize default",
    ]);
    expect(fake.configs[0]).toEqual({
      startOnLoad: false,
      securityLevel: "strict",
      suppressErrorRendering: true,
      theme: "default",
      fontFamily: '"IBM Plex Sans", system-ui, sans-serif',
    });
    expect(fake.configs[1].fontFamily).toBe('"IBM Plex Sans", system-ui, sans-serif');
    expect(fake.configs[3].fontFamily).toBe(
      'system-ui, -apple-system, "Segoe UI", Roboto, sans-serif',
    );
  });

  it("shares one promise and one render between equal keys, also while rendering", async () => {
    const { renderMermaid } = service;
    const first = renderMermaid("graph TD", "light");
    const second = renderMermaid("graph TD", "light");
    expect(second).toBe(first);
    expect(await first).toEqual({ svg: '<svg id="tavro-mermaid-1">graph TD</svg>' });
    expect(renderMermaid("graph TD", "light")).toBe(first);
    expect(fake.log.filter((line) => line.startsWith("render"))).toHaveLength(1);
  });

  it("renders one at a time in the order first asked, failures included, numbering the ids as they start", async () => {
    const { renderMermaid } = service;
    const pending: Record<string, { resolve: () => void; reject: (e: Error) => void }> = {};
    fake.answer = (id, source) =>
      new Promise((resolve, reject) => {
        pending[source] = { resolve: () => resolve({ svg: id }), reject };
      });
    const a = renderMermaid("A", "light");
    const b = renderMermaid("B", "dark");
    const c = renderMermaid("C", "light");
    await vi.waitFor(() => expect(pending.A).toBeDefined());
    expect(fake.log.filter((l) => l.startsWith("render"))).toEqual(["render tavro-mermaid-1 A"]);
    pending.A.reject(new Error("bad A"));
    await vi.waitFor(() => expect(pending.B).toBeDefined());
    expect(pending.C).toBeUndefined();
    pending.B.resolve();
    await vi.waitFor(() => expect(pending.C).toBeDefined());
    pending.C.resolve();
    expect(await Promise.all([a, b, c])).toEqual([
      { error: "bad A" },
      { svg: "tavro-mermaid-2" },
      { svg: "tavro-mermaid-3" },
    ]);
    expect(fake.log).toEqual([
      "initialize default",
      "render tavro-mermaid-1 A",
      "initialize dark",
      "render tavro-mermaid-2 B",
      "initialize default",
      "render tavro-mermaid-3 C",
    ]);
  });

  it("caches a source per variant: two renders under two keys", async () => {
    const { renderMermaid, cachedMermaid, mermaidCacheKey } = service;
    expect(mermaidCacheKey("x", "light")).toBe("light\nx");
    await renderMermaid("x", "light");
    expect(cachedMermaid("x", "light")).toEqual({ svg: '<svg id="tavro-mermaid-1">x</svg>' });
    const dark = renderMermaid("x", "dark");
    expect(cachedMermaid("x", "dark")).toBeUndefined();
    await dark;
    expect(cachedMermaid("x", "dark")).toEqual({ svg: '<svg id="tavro-mermaid-2">x</svg>' });
  });

  it("answers cachedMermaid only once a render has finished, and before any waiting caller resumes", async () => {
    const { renderMermaid, cachedMermaid } = service;
    let finish = () => {};
    fake.answer = (id) => new Promise((resolve) => (finish = () => resolve({ svg: id })));
    const queuedBehind = renderMermaid("later", "light");
    const seenByCaller = renderMermaid("later", "light").then(() =>
      cachedMermaid("later", "light"),
    );
    expect(cachedMermaid("later", "light")).toBeUndefined();
    await vi.waitFor(() => expect(fake.log).toContain("render tavro-mermaid-1 later"));
    expect(cachedMermaid("later", "light")).toBeUndefined();
    finish();
    await queuedBehind;
    expect(await seenByCaller).toEqual({ svg: "tavro-mermaid-1" });
  });

  it("answers a rejected source with the library's message, removes its temporary element and keeps the error", async () => {
    const { renderMermaid, cachedMermaid } = service;
    fake.answer = (id) => {
      const temporary = document.createElement("div");
      temporary.id = `d${id}`;
      document.body.append(temporary);
      return Promise.reject(new Error("Parse error on line 2:\n<b>oops</b>"));
    };
    const result = await renderMermaid("graph ???", "dark");
    expect(result).toEqual({ error: "Parse error on line 2:\n<b>oops</b>" });
    expect(document.getElementById("dtavro-mermaid-1")).toBeNull();
    expect(await renderMermaid("graph ???", "dark")).toBe(result);
    expect(cachedMermaid("graph ???", "dark")).toBe(result);
    expect(fake.log.filter((line) => line.startsWith("render"))).toHaveLength(1);
  });

  it.each([
    ["a thrown text", () => Promise.reject("plain failure"), "plain failure"],
    ["a thrown object with a message", () => Promise.reject({ message: "m" }), "m"],
    [
      "a render that throws at once",
      () => {
        throw new TypeError("sync");
      },
      "sync",
    ],
  ])("turns %s into an error result", async (_, answer, message) => {
    fake.answer = answer as typeof fake.answer;
    expect(await service.renderMermaid("x", "light")).toEqual({ error: message });
  });

  it("retries initialisation after it failed, and counts the failed attempt's id", async () => {
    const { renderMermaid } = service;
    fake.initializeFailure = new Error("bad config");
    expect(await renderMermaid("a", "light")).toEqual({ error: "bad config" });
    fake.initializeFailure = null;
    expect(await renderMermaid("b", "light")).toEqual({
      svg: '<svg id="tavro-mermaid-2">b</svg>',
    });
    expect(fake.log).toEqual([
      "initialize default",
      "initialize default",
      "render tavro-mermaid-2 b",
    ]);
  });

  it("answers every render with the load failure when the library cannot be loaded", async () => {
    fake.loadFailure = new Error("chunk missing");
    const first = await service.renderMermaid("a", "light");
    const second = await service.renderMermaid("b", "dark");
    expect(first).toEqual({ error: expect.stringContaining("chunk missing") });
    expect(second).toEqual(first);
    expect(fake.log).toEqual([]);
  });

  it("gives up a render that never settles, answers later ones at once while it is held up, and renders again once it settles", async () => {
    vi.useFakeTimers();
    const { renderMermaid, RENDER_TIME_LIMIT_MS } = service;
    let release = () => {};
    fake.answer = () => new Promise((resolve) => (release = () => resolve({ svg: "late" })));
    const stuck = renderMermaid("stuck", "light");
    const next = renderMermaid("next", "light");
    await vi.advanceTimersByTimeAsync(RENDER_TIME_LIMIT_MS - 1);
    expect(fake.log).toEqual(["initialize default", "render tavro-mermaid-1 stuck"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await stuck).toEqual({
      error: "Diagram rendering did not finish within 10 seconds",
    });
    expect(await next).toEqual({
      error: "Diagram rendering is held up by an earlier diagram that did not finish",
    });
    expect(fake.log).toHaveLength(2);

    release();
    await vi.advanceTimersByTimeAsync(0);
    fake.answer = (id) => Promise.resolve({ svg: id });
    expect(await renderMermaid("after", "light")).toEqual({ svg: "tavro-mermaid-3" });
    expect(vi.getTimerCount()).toBe(0);

    // Neither failure was the diagram's: both are rendered again when asked for.
    expect(service.cachedMermaid("stuck", "light")).toBeUndefined();
    expect(service.cachedMermaid("next", "light")).toBeUndefined();
    expect(await renderMermaid("stuck", "light")).toEqual({ svg: "tavro-mermaid-4" });
    expect(await renderMermaid("next", "light")).toEqual({ svg: "tavro-mermaid-5" });
    expect(service.cachedMermaid("next", "light")).toEqual({ svg: "tavro-mermaid-5" });
  });
});

describe("isDarkTheme", () => {
  const prefersDark = (matches: boolean) =>
    vi
      .spyOn(window, "matchMedia")
      .mockImplementation(
        (query) =>
          ({ matches: matches && query === "(prefers-color-scheme: dark)" }) as MediaQueryList,
      );

  it.each([
    ["dark", false, true],
    ["dark", true, true],
    ["light", true, false],
    ["light", false, false],
    ["", true, true],
    ["", false, false],
    [null, true, true],
    [null, false, false],
  ])("data-theme %j with a dark system preference %s gives %s", (theme, system, expected) => {
    prefersDark(system);
    if (theme !== null) document.documentElement.setAttribute("data-theme", theme);
    expect(service.isDarkTheme()).toBe(expected);
  });
});
