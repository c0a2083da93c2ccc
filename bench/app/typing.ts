// Typing latency of the whole program (WebKitGTK under Xvfb, the app's own
// page with its status bar and title) in a 1 MB, 20,000-line note against a
// 1 KB note, measured in one run. Each note is open in a program of its own;
// the two take turns, a round of key presses each, so that both see the same
// machine conditions. Keys are real X key presses (xdotool); per key press the
// page records the time from the keydown's time stamp to the first frame
// painted after it, taken in the task that follows the frame's callbacks.
// Prints the median with its minimum and maximum per note and the ratio of
// the medians. Run by scripts/bench.sh (`make bench`).
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";
import { Session } from "../../tests/e2e/webdriver";
import { waitForWindow } from "../../tests/e2e/xdo";
import { markdownDocument } from "../editor/document";
import { reportRow } from "../report.mjs";

const rounds = Number(process.env.TAVRO_BENCH_ROUNDS ?? 7);
const keysPerRound = 40;
const warmUpKeys = 20;
const text = "while the notes grow longer the typing should feel the same "
  .repeat(40)
  .slice(0, warmUpKeys + rounds * keysPerRound);

// Installed in each page once its note is open: records the delay of every
// key press and puts the cursor inside the prose line nearest the middle.
const probe = `
  const content = document.querySelector(".cm-content");
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;
  if (!view) throw new Error("no editor view on the page");
  const delays = [];
  const waiters = [];
  window.addEventListener("keydown", (event) => {
    const pressed = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => {
      delays.push(performance.now() - pressed);
      waiters.splice(0).forEach((wake) => wake());
    }));
  }, { capture: true });
  const doc = view.state.doc;
  let number = Math.ceil(doc.lines / 2);
  while (number < doc.lines && !/^[a-z]/.test(doc.line(number).text)) number++;
  const line = doc.line(number);
  const at = line.from + Math.floor(line.length / 2);
  view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
  view.focus();
  window.__typing = {
    view,
    delays,
    wait(count, done) {
      const check = () => (delays.length >= count ? done(delays.slice()) : waiters.push(check));
      check();
    },
  };
  return { at, length: doc.length };
`;

interface Subject {
  name: string;
  session: Session;
  win: string;
  at: number;
  length: number;
  typed: number;
}

function xdotool(...args: string[]) {
  execFileSync("xdotool", args);
}

// A program of its own with the note open, through the scripted file chooser.
async function openNote(name: string, body: string): Promise<Subject> {
  const dir = mkdtempSync(join(tmpdir(), "tavro-bench-"));
  const runtime = join(dir, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const path = join(dir, `${name}.md`);
  writeFileSync(path, body);
  const script = join(dir, "dialogs");
  writeFileSync(script, JSON.stringify(path) + "\n");
  const session = await Session.start([`--dialog-script=${script}`], {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_RUNTIME_DIR: runtime,
  });
  const start = await waitForWindow("^Tavro$");
  await session.waitFor("!!document.querySelector('.welcome')");
  xdotool("windowfocus", "--sync", start);
  xdotool("key", "--clearmodifiers", "ctrl+o");
  const title = `${name}.md — Tavro`;
  await session.waitFor(`document.title === ${JSON.stringify(title)}`, 60000);
  await session.waitFor("!!document.querySelector('.cm-content')");
  await session.executeAsync("document.fonts.ready.then(() => arguments[0]())");
  const win = await waitForWindow(`^${title}$`);
  const placed = await session.execute<{ at: number; length: number }>(probe);
  if (placed.length !== body.length) throw new Error(`${name}: the note did not open whole`);
  return { name, session, win, ...placed, typed: 0 };
}

const keyName = (c: string) => (c === " " ? "space" : c);

// Types the next `count` characters one key press at a time, each waiting
// for its frame before the next is pressed.
async function type(subject: Subject, count: number) {
  xdotool("windowfocus", "--sync", subject.win);
  for (let i = 0; i < count; i++) {
    xdotool("key", keyName(text[subject.typed]!));
    subject.typed += 1;
    await subject.session.executeAsync(
      "window.__typing.wait(arguments[0], () => arguments[arguments.length - 1]())",
      [subject.typed],
    );
  }
}

// The delays after the warm-up, once the typed text is checked to be where it was typed.
async function delaysOf(subject: Subject): Promise<number[]> {
  const { at, length, typed } = subject;
  const [now, inserted, delays] = await subject.session.execute<[number, string, number[]]>(
    `const { view, delays } = window.__typing;
     return [view.state.doc.length, view.state.sliceDoc(arguments[0], arguments[0] + arguments[1]), delays];`,
    [at, typed],
  );
  if (now !== length + typed || inserted !== text.slice(0, typed))
    throw new Error(`${subject.name}: the typed text did not arrive where it was typed`);
  if (delays.length !== typed) throw new Error(`${subject.name}: ${delays.length} delays`);
  return delays.slice(warmUpKeys);
}

const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
const median = (values: number[]) => sorted(values)[Math.floor(values.length / 2)]!;
const ms = (v: number) => v.toFixed(1);

it("typing in the real program: 1 MB note against 1 KB note", async () => {
  const large = markdownDocument(1024 * 1024, 20_000).text;
  const small = markdownDocument(1024, 20).text;
  const subjects: Subject[] = [];
  try {
    subjects.push(await openNote("large", large));
    subjects.push(await openNote("small", small));
    const [l, s] = subjects as [Subject, Subject];
    for (const subject of subjects) await type(subject, warmUpKeys);
    // Per round and note: the median of that round's key presses.
    const perRound = new Map<Subject, number[]>([
      [l, []],
      [s, []],
    ]);
    for (let round = 0; round < rounds; round++) {
      for (const subject of round % 2 ? [s, l] : [l, s]) {
        await type(subject, keysPerRound);
        const delays = await delaysOf(subject);
        perRound.get(subject)!.push(median(delays.slice(-keysPerRound)));
      }
    }
    const lines: string[] = [];
    const medians: number[] = [];
    for (const subject of subjects) {
      const all = await delaysOf(subject);
      const rs = sorted(perRound.get(subject)!);
      medians.push(median(all));
      lines.push(
        `${subject.name === "large" ? "1 MB" : "1 KB"}: median ${ms(median(all))} ms ` +
          `(round medians ${ms(rs[0]!)}–${ms(rs[rs.length - 1]!)} ms, ` +
          `keys ${ms(sorted(all)[0]!)}–${ms(sorted(all)[all.length - 1]!)} ms)`,
      );
    }
    console.log(
      `typing in the app (${rounds} rounds of ${keysPerRound} keys each, alternating):\n  ` +
        lines.join("\n  ") +
        `\n  ratio of medians ${(medians[0]! / medians[1]!).toFixed(2)}`,
    );
    reportRow(
      "ratio",
      "typing in the app (WebKitGTK), 1 MB vs 1 KB note",
      medians[0]! / medians[1]!,
      1.5,
    );
  } finally {
    for (const subject of subjects) await subject.session.stop();
  }
});
