#!/usr/bin/env bash
# Crash safety of saving: kills the saving process at random instants during
# saves of a 5 MB note, a hard-linked 5 MB note and "settings.json", and
# reports tries, torn files and files left behind (the last two must be 0).
# Usage: bench/crash_saves.sh [tries per kind, default 200] [folder to save in]
# (builds the program first, unless TAVRO_BENCH_BUILT says it is built)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${TAVRO_BENCH_BUILT:-}" ] || cmake --build build -j "$(nproc)" --target tavro_crash_saves > /dev/null
exec ./build/tavro_crash_saves "${1:-200}" "${2:-${TMPDIR:-/tmp}}"
