#!/usr/bin/env bash
# Builder benchmarks: compile scheduling efficiency at --jobs 2, 8, 16 and
# 70, whole-build overhead against sha256File on a 700 MB disc image, and
# the builder's peak memory. Prints the figures and ratios of one run.
# Usage: bench/builder.sh [scheduling|overhead] (both by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
scripts/install-packages
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target builder_bench >/dev/null
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all
scripts/wine-prefix setup "$WINEPREFIX"
scratch=$PWD/$build/bench-builder
mkdir -p "$scratch"
status=0
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
wine "$build/bench/builder_bench.exe" "$build/bin/QuellmarkBuilder.exe" "$scratch" "$@" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/wine-prefix teardown "$WINEPREFIX"
exit $status
