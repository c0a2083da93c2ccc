// The diagram service: turns the source of a "mermaid" code block into SVG
// with the mermaid library, for the editor's diagram widgets and the exports.
//
// One set of state per page. The library is loaded on the first render, as a
// module of its own that the page's start-up code never contains. Renders run
// strictly one after another in the order their keys were first asked for,
// because the library's configuration is global and changes only between
// renders. Every answer, SVG or error, is cached per variant and source for
// the life of the page, except a render given up as too slow or held up by
// one that was: that key renders again when next asked for. No promise
// handed out ever rejects.
import type { Mermaid } from "mermaid";

/** Which rendering of a diagram: the editor's light or dark one, or the exports'. */
export type MermaidVariant = "light" | "dark" | "export";

/** One diagram's answer; callers tell the two forms apart by the key `svg`. */
export type MermaidResult = { svg: string } | { error: string };

/** The font family given to the library for each variant. */
export const mermaidFonts: Readonly<Record<MermaidVariant, string>> = {
  light: '"IBM Plex Sans", system-ui, sans-serif',
  dark: '"IBM Plex Sans", system-ui, sans-serif',
  export: 'system-ui, -apple-system, "Segoe UI", Roboto, sans-serif',
};

/**
 * How long one render may take before it is given up. The library renders
 * one call at a time itself, so a render that never settles would hold every
 * later diagram and export; past this limit it answers an error instead.
 */
export const RENDER_TIME_LIMIT_MS = 10_000;

const TIMED_OUT = `Diagram rendering did not finish within ${RENDER_TIME_LIMIT_MS / 1000} seconds`;
const STALLED = "Diagram rendering is held up by an earlier diagram that did not finish";

/** A failure of the moment (a slow or held-up render), not of the diagram. */
class PassingFailure extends Error {}

type Library = Pick<Mermaid, "initialize" | "render">;

let library: Promise<Library> | null = null;
const promiseCache = new Map<string, Promise<MermaidResult>>();
const resultCache = new Map<string, MermaidResult>();
let renderChain: Promise<unknown> = Promise.resolve();
let initialisedVariant: MermaidVariant | null = null;
let renderCounter = 0;
// Set while a render that was given up has still not settled: the library's
// own queue is then blocked behind it, so asking it again would only wait.
let stalled = false;
// Answers of passing failures: they are not kept, so the next request of
// their key renders again.
const passing = new WeakSet<MermaidResult>();

/** The cache key of one rendering: the variant, a line feed, the source. */
export function mermaidCacheKey(source: string, variant: MermaidVariant): string {
  return `${variant}\n${source}`;
}

/** The library, loaded once; a failed load stays failed for the page's life. */
function loadMermaid(): Promise<Library> {
  library ??= import("mermaid").then((module) => module.default);
  return library;
}

function failureMessage(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure)
    return String((failure as { message: unknown }).message);
  return String(failure);
}

/** `work`, or a rejection once the time limit has passed without it settling. */
function withinTimeLimit<T>(work: Promise<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      stalled = true;
      const release = () => {
        stalled = false;
      };
      work.then(release, release);
      reject(new PassingFailure(TIMED_OUT));
    }, RENDER_TIME_LIMIT_MS);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (failure: unknown) => {
        clearTimeout(timer);
        reject(failure);
      },
    );
  });
}

/** One render; never rejects. */
async function runMermaid(source: string, variant: MermaidVariant): Promise<MermaidResult> {
  renderCounter += 1;
  const id = `tavro-mermaid-${renderCounter}`;
  try {
    const mermaid = await loadMermaid();
    if (stalled) throw new PassingFailure(STALLED);
    if (variant !== initialisedVariant) {
      mermaid.initialize({
        startOnLoad: false,
        securityLevel: "strict",
        suppressErrorRendering: true,
        theme: variant === "dark" ? "dark" : "default",
        fontFamily: mermaidFonts[variant],
      });
      initialisedVariant = variant;
    }
    const { svg } = await withinTimeLimit(mermaid.render(id, source));
    return { svg };
  } catch (failure) {
    // The library's temporary element for this render, left behind on failure.
    document.getElementById(`d${id}`)?.remove();
    const result = { error: failureMessage(failure) };
    if (failure instanceof PassingFailure) passing.add(result);
    return result;
  }
}

/**
 * The rendering of `source` in `variant`. Equal keys share one promise, also
 * while the first render is running; the promise never rejects.
 */
export function renderMermaid(source: string, variant: MermaidVariant): Promise<MermaidResult> {
  const key = mermaidCacheKey(source, variant);
  const known = promiseCache.get(key);
  if (known) return known;
  const promise = renderChain.then(() => runMermaid(source, variant));
  renderChain = promise;
  promiseCache.set(key, promise);
  // Attached before any caller sees the promise, so the result is cached
  // before a waiting caller resumes. A passing failure is handed to those
  // already waiting and then forgotten.
  void promise.then((result) => {
    if (!passing.has(result)) resultCache.set(key, result);
    else if (promiseCache.get(key) === promise) promiseCache.delete(key);
  });
  return promise;
}

/** The finished rendering of a key, or undefined; never starts a render. */
export function cachedMermaid(source: string, variant: MermaidVariant): MermaidResult | undefined {
  return resultCache.get(mermaidCacheKey(source, variant));
}

/**
 * Whether the page shows the dark theme: the root's `data-theme` when it is
 * set and not empty, otherwise the system's colour-scheme preference.
 */
export function isDarkTheme(): boolean {
  const theme = document.documentElement.getAttribute("data-theme");
  if (theme) return theme === "dark";
  return window.matchMedia("(prefers-color-scheme: dark)").matches;
}
