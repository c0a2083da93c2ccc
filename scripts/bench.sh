#!/usr/bin/env bash
# The benchmarks, each printing its ratio against its baseline measured in
# the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j "$(nproc)" --target tavro_startup_probe bare_webview tavro_bench tavro_watch_bench \
  tavro_tree_bench > /dev/null
echo "== start-up and memory, against a bare WebKitGTK program"
xvfb-run -a -s "-screen 0 1280x1024x24" node bench/startup.mjs build 5
echo "== read_file and save_file of a 20 MB note, against cat and cp"
./build/tavro_bench --benchmark_min_time=0.5
echo "== typing in a 1 MB, 20,000-line note, against a 1 KB note, in headless Chromium"
node bench/editor.mjs
echo "== change watching: write to fs-changed, a burst of 10,000 files, registering 10,000 folders against find"
./build/tavro_watch_bench
echo "== in the real program: typing in a 1 MB, 20,000-line note against a 1 KB note; the converter on a 1 MB note against one split and join"
xvfb-run -a -s "-screen 0 1280x1024x24" npx vitest run --config bench/app/vitest.config.ts --reporter=dot
echo "== Markdown-to-HTML converter in Node: a 1 MB note against one split and join, and hostile lines at two sizes"
node bench/converter.mjs
echo "== read_dir_tree and count_markdown on big folders, against find"
./build/tavro_tree_bench
echo "== crash safety: saves killed at random instants (tries, torn files, files left behind)"
bench/crash_saves.sh 200
