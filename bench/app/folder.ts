// Opening a big folder in the real program (WebKitGTK under Xvfb): 20,000
// notes in 2,000 folders (40 folders of 50 folders of 10 notes), from the
// click on "Open folder as project…" to the first frame painted with the
// tree, against `find` listing the same tree; then how the tree answers at
// that size: unfolding and folding a folder of 50 folders, and scrolling
// with every top folder open (2,040 folder rows). The chooser is answered
// by the program's dialog script. Run by scripts/bench.sh (`make bench`).
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";
import { Session } from "../../tests/e2e/webdriver";
import { reportRow } from "../report.mjs";

const runs = Math.max(7, Number(process.env.TAVRO_BENCH_ROUNDS ?? 7));

function fixture(): string {
  const root = mkdtempSync(join(tmpdir(), "tavro-bench-tree-"));
  const project = join(root, "notes");
  for (let a = 0; a < 40; a++)
    for (let b = 0; b < 50; b++) {
      const dir = join(project, `group ${a}`, `folder ${b}`);
      mkdirSync(dir, { recursive: true });
      for (let n = 0; n < 10; n++) writeFileSync(join(dir, `note ${n}.md`), `# Note ${n}\n`);
    }
  return project;
}

// A page script that does `act` and resolves with the time from then to the
// first frame painted once `ready` holds (checked after every frame). Both are
// written into the script's text: the page's policy allows no eval.
const painted = (ready: string, act: string) => `
  const done = arguments[arguments.length - 1];
  const start = performance.now();
  const check = () => {
    if (${ready}) requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)));
    else requestAnimationFrame(check);
  };
  ${act};
  requestAnimationFrame(check);
`;

const sorted = (values: number[]) => [...values].sort((a, b) => a - b);
const median = (values: number[]) => sorted(values)[Math.floor(values.length / 2)]!;
const ms = (v: number) => v.toFixed(1);

it("opening a folder of 20,000 notes in 2,000 folders, against find", async () => {
  const project = fixture();
  const home = mkdtempSync(join(tmpdir(), "tavro-bench-home-"));
  const runtime = join(home, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const findTimes: number[] = [];
  const openTimes: number[] = [];
  const unfold: number[] = [];
  const fold: number[] = [];
  const frames: number[] = [];
  for (let run = 0; run < runs; run++) {
    const t = performance.now();
    const listed = execFileSync("find", [project], { maxBuffer: 1 << 26 }).toString();
    findTimes.push(performance.now() - t);
    if (listed.split("\n").length < 22_000) throw new Error("find listed too little");

    const script = join(home, `dialogs-${run}`);
    writeFileSync(script, JSON.stringify(project) + "\n");
    const session = await Session.start([`--dialog-script=${script}`], {
      HOME: home,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: runtime,
    });
    try {
      await session.waitFor("!!document.querySelector('.welcome .btn:not(.primary)')");
      await session.executeAsync("document.fonts.ready.then(() => arguments[0]())");
      openTimes.push(
        await session.executeAsync<number>(
          painted(
            "document.querySelectorAll('.sidebar .tree-row').length >= 40",
            "document.querySelector('.welcome .btn:not(.primary)').click()",
          ),
        ),
      );
      // The first note opens after the tree, with the folders that lead to it.
      await session.waitFor("document.querySelectorAll('.sidebar .tree-row').length >= 100", 60000);
      // Unfold and fold the second group (50 folders), waiting for each frame.
      const group =
        "[...document.querySelectorAll('.tree-row.dir')].find((r) => r.title.endsWith('/group 1'))";
      unfold.push(
        await session.executeAsync<number>(
          painted(`${group}.nextElementSibling !== null`, `${group}.click()`),
        ),
      );
      fold.push(
        await session.executeAsync<number>(
          painted(`${group}.nextElementSibling === null`, `${group}.click()`),
        ),
      );
      // Every group open, then scrolled through: the longest time between frames.
      await session.execute(
        "document.querySelectorAll('.tree > .tree-group > .tree-row.dir:not(:has(.twisty.open))').forEach((r) => r.click());",
      );
      frames.push(
        await session.executeAsync<number>(`
          const done = arguments[0];
          const tree = document.querySelector(".tree");
          let last = performance.now(), worst = 0, steps = 0;
          const step = () => {
            const now = performance.now();
            worst = Math.max(worst, now - last);
            last = now;
            tree.scrollTop += 400;
            if (++steps < 120) requestAnimationFrame(step); else done(worst);
          };
          requestAnimationFrame(() => { last = performance.now(); requestAnimationFrame(step); });
        `),
      );
    } finally {
      await session.stop();
    }
  }
  const open = median(openTimes);
  const find = median(findTimes);
  console.log(
    `opening a folder of 20,000 notes in 2,000 folders (${runs} runs, medians):\n` +
      `  click to tree painted ${ms(open)} ms (${ms(sorted(openTimes)[0]!)}–${ms(sorted(openTimes)[runs - 1]!)})\n` +
      `  find over the same tree ${ms(find)} ms\n` +
      `  ratio ${(open / find).toFixed(2)}\n` +
      `  unfolding a folder of 50 folders ${ms(median(unfold))} ms, folding it ${ms(median(fold))} ms\n` +
      `  scrolling 2,040 folder rows: longest frame ${ms(median(frames))} ms`,
  );
  // find only walks the tree, while the app walks it, sends it to the page
  // and draws it: hence a goal of some times find's.
  reportRow("ratio", "opening a folder of 20,000 notes in the app, against find", open / find, 2.5);
});
