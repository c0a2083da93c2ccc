// The real program: its page, served from the executable under the policy,
// and the command channel.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Session } from "./webdriver";
import { sleep } from "./wait";
import { waitForWindow } from "./xdo";

describe("the program's page", () => {
  let session: Session;
  beforeAll(async () => {
    session = await Session.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  it("loads from the app origin with the root mounted", async () => {
    expect(await session.execute<string>("return location.href;")).toBe(
      "tavro://localhost/index.html",
    );
    expect(
      await session.execute<number>("return document.querySelectorAll('#root .app').length;"),
    ).toBe(1);
  });

  // Checked before the tests below provoke violations of their own.
  it("writes no policy violation or error to the console", () => {
    expect(session.output.stdout + session.output.stderr).not.toMatch(
      /Refused to|Content Security Policy|CONSOLE[^\n]*ERROR/i,
    );
  });

  it("says neither Windows nor Macintosh in its user agent", async () => {
    const ua = await session.execute<string>("return navigator.userAgent;");
    expect(ua).not.toMatch(/Windows|Macintosh/);
  });

  it("has a web-view area of 1000 × 680", async () => {
    const size = await session.execute<[number, number]>(
      "return [window.innerWidth, window.innerHeight];",
    );
    expect(size).toEqual([1000, 680]);
  });

  it("ignores the page's requests for new windows", async () => {
    await session.execute(
      "window.open('tavro://localhost/index.html'); window.open('https://example.org/');",
    );
    // No window must open: the requests are given a moment to open one.
    await sleep(500);
    expect(await session.command<string[]>("GET", "/window/handles")).toHaveLength(1);
  });

  it("does not zoom on Ctrl and the wheel by itself", async () => {
    const win = await waitForWindow("^Tavro$");
    execFileSync("xdotool", ["windowfocus", "--sync", win]);
    execFileSync("xdotool", ["mousemove", "--window", win, "500", "300"]);
    execFileSync("xdotool", ["keydown", "ctrl", "click", "--repeat", "3", "4", "keyup", "ctrl"]);
    // The page must not zoom: the wheel is given a moment to zoom it.
    await sleep(300);
    expect(await session.execute<number>("return window.innerWidth;")).toBe(1000);
  });

  it("blocks inline scripts", async () => {
    const ran = await session.executeAsync<boolean>(`
      const done = arguments[0];
      window.__inlineRan = false;
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true;";
      document.head.appendChild(s);
      setTimeout(() => done(window.__inlineRan), 100);`);
    expect(ran).toBe(false);
  });

  it("answers an unknown command with its not-found text", async () => {
    expect(await session.invoke("open_file", { path: "/tmp/x" })).toEqual({
      ok: false,
      error: "Command open_file not found",
    });
  });

  it("refuses a call without the right key", async () => {
    const answer = await session.executeAsync(`
      const done = arguments[0];
      window.webkit.messageHandlers.tavro
        .postMessage({ key: "0".repeat(64), cmd: "shell:window_set_title", args: { title: "hijacked" } })
        .then((text) => done({ reply: JSON.parse(text), title: document.title }), (e) => done({ thrown: String(e) }));`);
    expect(answer).toEqual({ reply: { ok: false, error: "invalid key" }, title: "Tavro" });
  });

  it("hands a big answer over in pieces, by a token only its own call can take", async () => {
    const dir = mkdtempSync(join(tmpdir(), "tavro-e2e-bulk-"));
    const note = join(dir, "big.md");
    // Over 2 MB, of characters of one to four bytes, so that pieces end
    // next to characters of every length.
    const text = "# Big\n\n" + "a line of a big note, é € 😀\n".repeat(80000);
    writeFileSync(note, text);
    // The page's posted calls are recorded; the last piece's call is posted
    // again afterwards, and once with a token never handed out.
    const answer = await session.executeAsync<{
      value?: { text: string; eol: string };
      pieces: number;
      tokenShape?: boolean;
      again: unknown;
      invented: unknown;
    }>(
      `const [path, done] = arguments;
       const channel = window.webkit.messageHandlers.tavro;
       const posted = [];
       const post = channel.postMessage;
       channel.postMessage = function (text) { posted.push(text); return post.call(this, text); };
       const pieceCalls = () => posted.filter((text) => JSON.parse(text).cmd === "shell:answer_piece");
       window.__TAVRO_SHELL__.invoke("read_file", { path }).then(async (value) => {
         channel.postMessage = post;
         const asks = pieceCalls();
         const last = asks[asks.length - 1];
         const token = last ? JSON.parse(last).args.token : "";
         done({
           value,
           pieces: asks.length,
           tokenShape: /^[0-9a-f]{64}$/.test(token),
           again: last ? await channel.postMessage(last) : "no piece asked for",
           invented: last ? await channel.postMessage(last.replace(token, "0".repeat(64))) : "",
         });
       }, (error) => done({ error, pieces: 0, again: "", invented: "" }));`,
      [note],
    );
    expect(answer.value?.text).toBe(text);
    expect(answer.value?.eol).toBe("\n");
    expect(answer.pieces).toBeGreaterThan(1);
    expect(answer).toMatchObject({ tokenShape: true, again: null, invented: null });
  });

  it("refuses shell operations the page does not use", async () => {
    expect(await session.invoke("shell:window_set_fullscreen", {})).toEqual({
      ok: false,
      error: "shell:window_set_fullscreen not allowed",
    });
  });

  it("answers at once, with a plain text, a call whose arguments cannot travel as JSON", async () => {
    // Through the page's own command module, the chunk its entry imports (of
    // its exports, invoke is the function that calls the shell's invoke). A
    // call left without an answer shows as such after 5 s instead of hanging
    // the script.
    const answers = await session.executeAsync<Record<string, unknown>>(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const entry = document.querySelector("script[type=module]").src;
        const bundle = await (await fetch(entry)).text();
        const mod = await import(new URL(bundle.match(/commands-[\\w-]+\\.js/)[0], entry).href);
        const invoke = Object.values(mod).find((v) => typeof v === "function" && /\\.invoke\\(/.test(String(v)));
        const cycle = {};
        cycle.self = cycle;
        const cases = {
          function: { title: () => "x" },
          symbol: { title: Symbol("x") },
          node: { title: document.body },
          getter: { get title() { throw new Error("no title"); } },
          toJSON: { title: { toJSON() { throw new Error("no JSON"); } } },
          cycle: { title: cycle },
          bigint: { title: 1n },
        };
        const out = {};
        const late = new Promise((r) => setTimeout(() => r("no answer within 5 s"), 5000));
        await Promise.all(Object.entries(cases).map(async ([name, args]) => {
          const answer = invoke("shell:window_set_title", args).then(
            (value) => ({ value }),
            (error) => (typeof error === "string" ? error : { notText: String(error) }),
          );
          out[name] = await Promise.race([answer, late]);
        }));
        out.title = document.title;
        return out;
      })().then(done, (e) => done({ scriptFailed: String(e) }));`);
    const refused = expect.stringMatching(
      /^The arguments of shell:window_set_title cannot be sent as JSON: ./,
    );
    const kinds = ["function", "symbol", "node", "getter", "toJSON", "cycle", "bigint"];
    expect(answers).toEqual({
      ...Object.fromEntries(kinds.map((kind) => [kind, refused])),
      title: "Tavro",
    });
  });

  it("refuses, through the shell's global itself, arguments that are not JSON or nest too deep", async () => {
    // The global is what any script of the page can reach, without the page's
    // command module: it answers each call once and the page lives on.
    const answers = await session.executeAsync<Record<string, unknown>>(`
      const done = arguments[0];
      const nest = (depth) => {
        let value = "x";
        for (let i = 0; i < depth; i++) value = i % 2 ? [value] : { a: value };
        return value;
      };
      const late = new Promise((r) => setTimeout(() => r("no answer within 5 s"), 5000));
      const call = (args) =>
        Promise.race([
          window.__TAVRO_SHELL__.invoke("shell:window_set_title", args).then(
            (value) => ({ value }),
            (error) => error,
          ),
          late,
        ]);
      const cycle = {};
      cycle.self = cycle;
      Promise.all([
        call({ title: nest(63) }),
        call({ title: nest(64) }),
        call({ title: nest(30000) }),
        call({ title: () => "x" }),
        call({ title: Symbol("x") }),
        call({ title: 1n }),
        call({ title: document.body }),
        call({ title: cycle }),
        call(nest(30000)),
      ]).then((out) => done({ out, title: document.title }));`);
    const refused = (reason: string) =>
      `The arguments of shell:window_set_title cannot be sent as JSON: ${reason}`;
    // The arguments object is the first level: 63 more fit, 64 do not.
    expect(answers).toEqual({
      out: [
        "invalid args for shell:window_set_title",
        refused("nested deeper than 64 levels"),
        refused("nested deeper than 64 levels"),
        refused('a function at "title"'),
        refused('a symbol at "title"'),
        refused('a bigint at "title"'),
        refused('an object that is not plain data at "title"'),
        expect.stringMatching(/^The arguments of shell:window_set_title cannot be sent as JSON: ./),
        refused("nested deeper than 64 levels"),
      ],
      title: "Tavro",
    });
    // The page still answers.
    expect(await session.invoke("shell:window_set_title", { title: "Tavro" })).toEqual({
      ok: true,
      value: null,
    });
  });

  it("refuses to navigate away from the app origin", async () => {
    await session.execute("location.href = 'https://example.org/';");
    // The page must not leave: it is given a moment to.
    await sleep(500);
    expect(await session.execute<string>("return location.origin + location.pathname;")).toBe(
      "tavro://localhost/index.html",
    );
  });
});
