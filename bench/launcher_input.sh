#!/usr/bin/env bash
# The launcher window's real input path at 144 DPI: a pointer move onto a
# button and a click on a page tab, each until its effect is on screen,
# against a paint of the same page in the same run. Runs the real
# QuellmarkLauncher.exe of a demo installation under Wine in a virtual X
# display (a prefix of its own at 144 DPI).
# Usage: bench/launcher_input.sh [repetitions]   (30 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$PWD/build/bench-input
bench_target=launcher_input_bench
. bench/launcher_demo.sh
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
status=0
wine build/bench/launcher_input_bench.exe "$work" "${1:-30}" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
