#!/usr/bin/env bash
# Paint time of each launcher page at 144 DPI and the time from start to the
# first painted window, on a demo installation, under Wine in a virtual X
# display (a prefix of its own at 144 DPI).
# Usage: bench/launcher_window.sh [paints] [starts]   (50 and 5 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$PWD/build/bench-launcher
bench_target=launcher_window_bench
. bench/launcher_demo.sh
wine build/bench/launcher_window_bench.exe "$work" "${1:-50}" "${2:-5}"
