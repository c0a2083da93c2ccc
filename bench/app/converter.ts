// The Markdown-to-HTML converter where the exports run it: in the real
// program's web view (WebKitGTK's JavaScript engine), on a 1 MB note, against
// a linear pass over the same text (one split at line feeds and one join),
// measured as bench/converter/measure.ts says; prints the median, minimum and
// maximum of each and the ratio of the medians. Run by scripts/bench.sh
// (`make bench`).
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build, type Rolldown } from "vite";
import { it } from "vitest";
import { Session } from "../../tests/e2e/webdriver";
import { reportRow, show } from "../report.mjs";
import type { ConverterTimes } from "../converter/measure";

const rounds = Math.max(7, Number(process.env.TAVRO_BENCH_ROUNDS ?? 21));

it("the converter in the real program: 1 MB note against one split and join", async () => {
  const built = (await build({
    configFile: false,
    logLevel: "warn",
    build: {
      write: false,
      minify: false,
      lib: {
        entry: join(__dirname, "..", "converter", "entry.ts"),
        formats: ["iife"],
        name: "tavroConverterBench",
      },
    },
  })) as Rolldown.RolldownOutput[];
  const bundle = built[0].output[0].code;

  const dir = mkdtempSync(join(tmpdir(), "tavro-bench-"));
  const runtime = join(dir, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const session = await Session.start([], {
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_RUNTIME_DIR: runtime,
  });
  try {
    await session.waitFor("!!document.querySelector('.welcome')");
    const result = await session.execute<ConverterTimes>(
      `${bundle}\nreturn tavroConverterBench.measureConverter(arguments[0]);`,
      [rounds],
    );
    console.log(
      `converter in the app, 1 MB note (${result.lines} lines, ${rounds} rounds): ` +
        `converter ${show(result.converter)}, split+join ${show(result.linear)}, ` +
        `ratio ${(result.converter.median / result.linear.median).toFixed(1)}`,
    );
    reportRow(
      "ratio",
      "converter in the app (WebKitGTK), 1 MB note, against split+join",
      result.converter.median / result.linear.median,
      20,
    );
  } finally {
    await session.stop();
  }
});
