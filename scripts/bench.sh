#!/usr/bin/env bash
# The benchmarks. Each alternates Tavro and its baseline over at least 7
# rounds in one run and prints the median, minimum and maximum of every
# figure with the ratio of the medians; each also appends its rows
# ("kind|name|value|goal") to $TAVRO_BENCH_RESULTS, which are printed at the
# end as one summary: every ratio or count, its goal, and whether it is
# within it. The rows are kept in bench-results/ (one file a run, named by
# its time), so that two runs back to back can be judged together:
# node bench/compare.mjs FIRST SECOND.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
mkdir -p bench-results
results=$(realpath "bench-results/$(date -u +%Y%m%dT%H%M%SZ).txt")
: > "$results"
# The homes, notes and folders the benchmarks make go into one folder of
# this run's, removed at the end: each run makes hundreds.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavro-bench-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TAVRO_BENCH_RESULTS=$results TMPDIR=$scratch
xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

# `make bench` has just built everything (TAVRO_BENCH_BUILT): checking again
# that nothing is out of date costs 5 to 8 s on two cores.
if [ -z "${TAVRO_BENCH_BUILT:-}" ]; then
  cmake --build build -j "$(nproc)" --target tavro tavro_startup_probe bare_webview tavro_bench tavro_watch_bench \
    tavro_tree_bench tavro_crash_saves > /dev/null
fi
export TAVRO_BENCH_BUILT=1

# part TITLE COMMAND...: runs one benchmark under its title and says how
# long it took, so that the run's time can be told apart.
part() {
  local title=$1 begun=$SECONDS
  shift
  echo "== $title"
  "$@"
  echo "   ($((SECONDS - begun)) s)"
}

part "start-up and memory, and a second launch handing a note over, against a bare WebKitGTK program" \
  xvfb node bench/startup.mjs build 7
part "read_file of a 16 MB note against cat; save_file of a 20 MB note against the durable steps of a save and a copy flushed to disk" \
  ./build/tavro_bench
part "in the real program, rendered mode: typing in a 1 MB, 20,000-line note and in a 1 MB note with tables and diagrams against a 1 KB note; peak memory with the second drawn against the bare program; the converter on a 1 MB note against one split and join; opening a folder of 20,000 notes against find; another window's answers while a 16 MB note loads" \
  xvfb npx vitest run --config bench/app/vitest.config.ts --reporter=dot
part "the editor alone in headless Chromium: typing in a 1 MB, 20,000-line note against a 1 KB note" \
  node bench/editor.mjs 7
part "Markdown-to-HTML converter in Node: a 1 MB note against one split and join, and hostile lines at two sizes" \
  node bench/converter.mjs
part "read_dir_tree and count_markdown on big folders, against find" ./build/tavro_tree_bench
part "change watching: write to fs-changed, a burst of 10,000 files, registering 10,000 folders against find" \
  ./build/tavro_watch_bench
part "crash safety: saves killed at random instants (tries, torn files, files left behind)" \
  bench/crash_saves.sh 200

echo
echo "== summary (ratios of medians; '-' is shown, not judged)"
awk -F'|' '
  { verdict = $4 == "-" ? "-" : ($3 + 0 <= $4 + 0 ? "within" : "OVER")
    goal = $4 == "-" ? "-" : "<= " $4
    value = $1 == "count" ? sprintf("%d", $3) : $3
    printf "  %-78s %8s  %-7s %s\n", $2, value, goal, verdict
    if (verdict == "OVER") over++ }
  END { printf "%d rows, %d over their goal\n", NR, over }' "$results"
load="load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $((SECONDS - started)) s in all"
echo "# $load" >> "$results"
echo "$load"
echo "rows kept in $results (node bench/compare.mjs FIRST SECOND judges two runs)"
