// Typing latency of the whole program (WebKitGTK under Xvfb, the app's own
// page with its status bar and title, in the rendered mode it opens notes
// in), two 1 MB notes each against a note of under 1 KB, measured in one run:
// - a 20,000-line note of prose, lists, code and tables against a 1 KB note
//   of the same kind;
// - a note full of inline marks, links, task lists, tables and diagrams,
//   typed in a prose line between a drawn diagram and a drawn table, against
//   its own blocks around that line (under 1 KB: the same line typed in, the
//   same diagram and table drawn). Only the length differs, which is what
//   the goal judges; a long marked-up line beside drawn widgets costs WebKit
//   more per key at any length, so the same note is also judged against
//   the plain 1 KB note, under a goal of its own.
// Each note is open in a program of its own; the programs take turns, a
// round of key presses each, so that all see the same machine conditions.
// Keys are real X key presses (xdotool); per key press the page records the
// time from the keydown's time stamp to the first frame painted after it,
// taken in the task that follows the frame's callbacks. Prints the median
// with its minimum and maximum per note and the ratios of the medians; the
// page's clock counts whole milliseconds, so the medians are those of
// grouped data (`wholeMsMedian`).
//
// Then the peak memory of the program with the marked-up note open and drawn
// against the bare WebKitGTK program of the start-up benchmark, launched in
// turns, one program at a time (PSS shares pages among the processes that
// map them, so a second program alive would lower both figures).
// Run by scripts/bench.sh (`make bench`).
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, it } from "vitest";
import { Session, tavroBinary } from "../../tests/e2e/webdriver";
import { waitForWindow, XdoScript } from "../../tests/e2e/xdo";
import { markedUpNote } from "../../src/test/fixtures/markedUpNote";
import { markdownDocument } from "../../src/test/fixtures/markdownDocument";
import { measurePeak, samplePeak } from "../programs.mjs";
import { reportRow, show, stats, wholeMsMedian } from "../report.mjs";

// Rounds of key presses per note: the run-to-run spread of a ratio of two
// medians of key delays shrinks with the keys counted and with the rounds
// they are spread over (7 rounds of 40 keys: two runs' ratios were up to
// 0.1 apart); held to what keeps `make bench` within 10 minutes on 2 cores.
const typingRounds = Math.max(7, Number(process.env.TAVRO_BENCH_ROUNDS ?? 10));
const memoryRounds = Math.max(7, Number(process.env.TAVRO_BENCH_ROUNDS ?? 7));
const keysPerRound = 30;
// The page's engine compiles what runs often in stages; latencies settle
// after about a hundred key presses.
const warmUpKeys = 100;
const text = "while the notes grow longer the typing should feel the same "
  .repeat(40)
  .slice(0, warmUpKeys + typingRounds * keysPerRound);

/**
 * Where to type in a note: the middle of the prose line nearest its middle.
 * With `between` set, the first one from the middle (else from the top) with
 * a diagram ending among the 4 lines above it and a table starting among the
 * 4 below, so that both are drawn on the screen around it. A prose line
 * starts with a letter outside a code fence. Answers the line's index and
 * the offset in the text.
 */
function typingPlace(body: string, between: boolean): { line: number; at: number } {
  const lines = body.split("\n");
  const fenced: boolean[] = [];
  const diagramEnds = new Set<number>();
  let open: string | null = null;
  lines.forEach((text, i) => {
    const fence = /^(```|~~~)/.test(text);
    fenced.push(open !== null || fence);
    if (!fence) return;
    if (open === null) open = text;
    else {
      if (open.startsWith("```mermaid")) diagramEnds.add(i);
      open = null;
    }
  });
  const within = (i: number, step: number, test: (k: number) => boolean) => {
    for (let k = 1; k <= 4; k++) if (test(i + k * step)) return true;
    return false;
  };
  const fits = (i: number) =>
    /^[a-z]/.test(lines[i]!) &&
    !fenced[i] &&
    (!between ||
      (within(i, -1, (k) => diagramEnds.has(k)) &&
        within(i, 1, (k) => lines[k]?.startsWith("|") === true)));
  let i = Math.ceil(lines.length / 2) - 1;
  while (i < lines.length && !fits(i)) i++;
  if (i === lines.length) for (i = 0; i < lines.length && !fits(i);) i++;
  if (i === lines.length) throw new Error("no line to type in");
  let at = 0;
  for (let k = 0; k < i; k++) at += lines[k]!.length + 1;
  return { line: i, at: at + Math.floor(lines[i]!.length / 2) };
}

// Installed in each page once its note is open: records the delay of every
// key press and puts the cursor where the note is typed in. A delay runs from
// the first keydown listener (this one, capturing) to the frame after the
// key, both read from the page's own clock: WebKitGTK's event.timeStamp is not
// on that clock and gave delays below zero on a loaded or two-core machine.
// Keys are sent one at a time, each after the last one's frame, so the page is
// idle when a key arrives and its wait before the listener is only the hand-
// over from the display.
const probe = `
  const at = arguments[0];
  const content = document.querySelector(".cm-content");
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;
  if (!view) throw new Error("no editor view on the page");
  const delays = [];
  const waiters = [];
  window.addEventListener("keydown", (event) => {
    const pressed = performance.now();
    requestAnimationFrame(() => setTimeout(() => {
      delays.push(performance.now() - pressed);
      waiters.splice(0).forEach((wake) => wake());
    }));
  }, { capture: true });
  view.dispatch({ selection: { anchor: at }, effects: view.constructor.scrollIntoView(at, { y: "center" }) });
  view.focus();
  window.__typing = {
    view,
    delays,
    wait(count, done) {
      const check = () => (delays.length >= count ? done(delays.slice()) : waiters.push(check));
      check();
    },
  };
  return { at, length: view.state.doc.length };
`;

// A drawn table and a finished diagram are on the screen.
const drawn =
  "!!document.querySelector('.cm-rm-table') && " +
  "!!document.querySelector('.cm-rm-mermaid svg') && " +
  "!document.querySelector('.cm-rm-mermaid.pending')";

interface Note {
  name: string;
  label: string;
  body: string;
  /** Typed between a table and a diagram, which must be drawn. */
  between: boolean;
}

interface Subject {
  note: Note;
  session: Session;
  win: string;
  at: number;
  length: number;
  typed: number;
}

// The key presses and the windows brought to the front, over one connection
// to the display (a process of its own for each took 100 to 300 ms on a loaded
// two-core machine).
const xdo = new XdoScript();
afterAll(() => xdo.stop());

// A program of its own with the note open, through the scripted file chooser.
async function openNote(note: Note): Promise<Subject> {
  const dir = mkdtempSync(join(tmpdir(), "tavro-bench-"));
  const runtime = join(dir, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const path = join(dir, `${note.name}.md`);
  writeFileSync(path, note.body);
  const script = join(dir, "dialogs");
  writeFileSync(script, JSON.stringify(path) + "\n");
  const session = await Session.start([`--dialog-script=${script}`], {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_RUNTIME_DIR: runtime,
  });
  try {
    const start = await waitForWindow("^Tavro$");
    await session.waitFor("!!document.querySelector('.welcome')");
    await xdo.run([
      ["windowfocus", "--sync", start],
      ["key", "--clearmodifiers", "ctrl+o"],
    ]);
    const title = `${note.name}.md — Tavro`;
    await session.waitFor(`document.title === ${JSON.stringify(title)}`, 60000);
    await session.waitFor("!!document.querySelector('.cm-content')");
    await session.executeAsync("document.fonts.ready.then(() => arguments[0]())");
    const win = await waitForWindow(`^${title}$`);
    const placed = await session.execute<{ at: number; length: number }>(probe, [
      typingPlace(note.body, note.between).at,
    ]);
    if (placed.length !== note.body.length)
      throw new Error(`${note.name}: the note did not open whole`);
    if (note.between) await session.waitFor(drawn, 60000);
    return { note, session, win, ...placed, typed: 0 };
  } catch (error) {
    await session.stop();
    throw error;
  }
}

const keyName = (c: string) => (c === " " ? "space" : c);

// Puts the subject's window on top and gives it the keyboard: a window typed
// in is the one in front, wholly visible. Left as they opened, the windows
// lay one over another in the order they opened, those underneath were typed
// in hidden, and their times moved by up to 3 ms from one run to the next.
function bringToFront(subject: Subject): Promise<void> {
  return xdo.run([
    ["windowraise", subject.win],
    ["windowfocus", "--sync", subject.win],
  ]);
}

// The program said its page's process crashed (and loaded the page again).
function pageCrashed(subject: Subject): boolean {
  return /the page of window `[^`]*` crashed/.test(subject.session.output.stderr);
}

// Waits until every key pressed so far has had its frame. WebKitWebDriver
// rarely fails to read an asynchronous script's result ("Could not parse
// script result"); the page has recorded the delays all the same, so the
// wait then goes on by asking.
async function framesOfAllKeys(subject: Subject) {
  try {
    await subject.session.executeAsync(
      "window.__typing.wait(arguments[0], () => arguments[arguments.length - 1]())",
      [subject.typed],
    );
  } catch {
    await subject.session.waitFor(`window.__typing.delays.length >= ${subject.typed}`);
  }
}

// Types the next `count` characters one key press at a time, each waiting
// for its frame before the next is pressed.
async function type(subject: Subject, count: number) {
  await bringToFront(subject);
  for (let i = 0; i < count; i++) {
    await xdo.run([["key", keyName(text[subject.typed]!)]]);
    subject.typed += 1;
    await framesOfAllKeys(subject);
  }
}

// The first key presses, sent in one burst and not counted.
async function warmUp(subject: Subject) {
  await bringToFront(subject);
  const keys = [...text.slice(subject.typed, subject.typed + warmUpKeys)].map(keyName);
  await xdo.run([["key", "--delay", "20", ...keys]]);
  subject.typed += warmUpKeys;
  await framesOfAllKeys(subject);
}

// The delays after the warm-up, once the typed text is checked to be where
// it was typed (and the table and diagram around it still drawn).
async function delaysOf(subject: Subject): Promise<number[]> {
  const { note, at, length, typed } = subject;
  const [now, inserted, delays, shown] = await subject.session.execute<
    [number, string, number[], boolean]
  >(
    `const { view, delays } = window.__typing;
     return [view.state.doc.length, view.state.sliceDoc(arguments[0], arguments[0] + arguments[1]),
             delays, ${drawn}];`,
    [at, typed],
  );
  if (now !== length + typed || inserted !== text.slice(0, typed))
    throw new Error(`${note.name}: the typed text did not arrive where it was typed`);
  if (delays.length !== typed) throw new Error(`${note.name}: ${delays.length} delays`);
  // Checked at once: every diagram of the note has one source, whose picture
  // the page keeps once drawn, so a widget built again shows it at once, and
  // a table is drawn with its widget. Not drawn after a round is a fault.
  if (note.between && !shown) throw new Error(`${note.name}: the table or diagram is not drawn`);
  return delays.slice(warmUpKeys);
}

const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
// The page's clock counts whole milliseconds.
const median = wholeMsMedian;
const ms = (v: number) => v.toFixed(1);

const small: Note = {
  name: "small",
  label: "1 KB note",
  body: markdownDocument(1024, 20).text,
  between: false,
};
const large: Note = {
  name: "large",
  label: "1 MB, 20,000-line note",
  body: markdownDocument(1024 * 1024, 20_000).text,
  between: false,
};
const markedUp: Note = {
  name: "marked",
  label: "1 MB note with tables and diagrams",
  body: markedUpNote(1024 * 1024),
  between: true,
};

// The blocks of a marked-up note around the line typed in, from the
// diagram above it to the table below it: the same things drawn on the
// screen as in the whole note, in under 1 KB.
function aroundTypingLine(body: string): string {
  const lines = body.split("\n");
  const { line } = typingPlace(body, true);
  let from = line;
  while (!lines[from]!.startsWith("```mermaid")) from--;
  while (from > 0 && lines[from - 1] !== "") from--;
  let to = line;
  while (!lines[to]!.startsWith("|")) to++;
  while (to < lines.length && lines[to] !== "") to++;
  return lines.slice(from, to).join("\n") + "\n";
}

const markedUpSmall: Note = {
  name: "marked-small",
  label: "the same note's blocks around the typing place",
  body: aroundTypingLine(markedUp.body),
  between: true,
};

it("typing in the real program: two 1 MB notes against 1 KB notes", async () => {
  const subjects: Subject[] = [];
  try {
    for (const note of [large, markedUp, small, markedUpSmall]) subjects.push(await openNote(note));
    for (const subject of subjects) await warmUp(subject);
    // Per note: the delays of its key presses after the warm-up, and the
    // median of each round's. The order turns by one each round.
    const keys = new Map<Note, number[]>(subjects.map((s) => [s.note, []]));
    const perRound = new Map<Note, number[]>(subjects.map((s) => [s.note, []]));
    for (let round = 0; round < typingRounds; round++) {
      for (let turn = 0; turn < subjects.length; turn++) {
        const index = (turn + round) % subjects.length;
        let delays: number[];
        try {
          await type(subjects[index]!, keysPerRound);
          delays = await delaysOf(subjects[index]!);
        } catch (error) {
          const crashed = subjects[index]!;
          if (!pageCrashed(crashed)) throw error;
          // Under Xvfb the web view draws through the machine's software GL
          // driver, which now and then crashes a page's process; its
          // program is started again and the round typed anew.
          console.log(
            `the page of the ${crashed.note.label} crashed in round ${round + 1}; ` +
              "its program was started again",
          );
          await crashed.session.stop();
          const subject = (subjects[index] = await openNote(crashed.note));
          await warmUp(subject);
          await type(subject, keysPerRound);
          delays = await delaysOf(subject);
        }
        const last = delays.slice(-keysPerRound);
        keys.get(subjects[index]!.note)!.push(...last);
        perRound.get(subjects[index]!.note)!.push(median(last));
      }
    }
    const lines: string[] = [];
    const medians = new Map<Note, number>();
    for (const { note } of subjects) {
      const all = keys.get(note)!;
      const rs = sorted(perRound.get(note)!);
      medians.set(note, median(all));
      lines.push(
        `${note.label}: median ${ms(median(all))} ms ` +
          `(round medians ${ms(rs[0]!)}–${ms(rs[rs.length - 1]!)} ms, ` +
          `keys ${ms(sorted(all)[0]!)}–${ms(sorted(all)[all.length - 1]!)} ms)`,
      );
    }
    const base = medians.get(small)!;
    const ratio = (note: Note, against: Note) => medians.get(note)! / medians.get(against)!;
    console.log(
      `typing in the app, rendered mode (${typingRounds} rounds of ${keysPerRound} keys each, in turns):\n  ` +
        lines.join("\n  ") +
        [large, markedUp]
          .map((n) => `\n  ratio of medians, ${n.label}: ${(medians.get(n)! / base).toFixed(2)}`)
          .join("") +
        `\n  ratio of medians, ${markedUp.label} against ${markedUpSmall.label}: ` +
        ratio(markedUp, markedUpSmall).toFixed(2),
    );
    reportRow(
      "ratio",
      "typing in the app (WebKitGTK), 1 MB vs 1 KB note",
      ratio(large, small),
      1.5,
    );
    reportRow(
      "ratio",
      "typing in the app (WebKitGTK), rendered 1 MB note vs its blocks around the typing place",
      ratio(markedUp, markedUpSmall),
      1.5,
    );
    // The same note against the plain 1 KB note: the length and the
    // marked-up line beside drawn widgets together.
    reportRow(
      "ratio",
      "typing in the app (WebKitGTK), rendered 1 MB note with tables and diagrams vs 1 KB note",
      ratio(markedUp, small),
      1.2,
    );
  } finally {
    for (const subject of subjects) await subject.session.stop();
  }
});

// The one program of this build that runs (the memory rounds run one at a time).
function findProgram(): number | undefined {
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/cmdline`, "utf8").startsWith(`${tavroBinary}\0`))
        return Number(name);
    } catch {
      // gone meanwhile
    }
  }
  return undefined;
}

it("peak memory with the 1 MB note with tables and diagrams drawn, against the bare program", async () => {
  const bare = resolve(__dirname, "../../build/bare_webview");
  const peaks = { tavro: [] as number[], bare: [] as number[] };
  const measureTavro = async () => {
    let program: number | undefined;
    const peak = samplePeak(() => (program ??= findProgram()));
    const subject = await openNote(markedUp).catch((error) => {
      peak();
      throw error;
    });
    // Settled as the bare program is: two seconds after its page is ready.
    await new Promise((r) => setTimeout(r, 2000));
    const kb = peak();
    await subject.session.stop();
    if (kb === 0) throw new Error("the program's memory was never read");
    return kb;
  };
  for (let round = 0; round < memoryRounds; round++) {
    for (const name of round % 2 ? (["tavro", "bare"] as const) : (["bare", "tavro"] as const))
      peaks[name].push(name === "bare" ? await measurePeak(bare) : await measureTavro());
  }
  const [t, b] = [peaks.tavro, peaks.bare].map((kb) => stats(kb.map((v) => v / 1024)));
  console.log(
    `peak memory (PSS of the process tree), ${memoryRounds} rounds in turns:\n` +
      `  tavro, 1 MB note with tables and diagrams drawn ${show(t!, "MB")}\n` +
      `  bare program ${show(b!, "MB")}\n  ratio of medians ${(t!.median / b!.median).toFixed(2)}`,
  );
  reportRow(
    "ratio",
    "peak memory, 1 MB note with tables and diagrams drawn, against the bare WebKitGTK program",
    t!.median / b!.median,
    1.5,
  );
});
