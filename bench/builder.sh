#!/usr/bin/env bash
# Builder benchmarks: the compile step beside ninja and a bare scheduler at
# --jobs 2, 8, 16 and 70, the whole build against sha256File on a 700 MB disc
# image, and the builder's peak memory. Prints the figures of one run.
# Usage: bench/builder.sh [scheduling|overhead] [--units n] [--repetitions n] [--jobs n,n,...]
# (both modes and 200 units, 3 repetitions of the compile step and 7 of the
# whole build by default; --repetitions sets both). ninja.exe (a Windows
# build, used only here) is taken from NINJA_EXE, by default
# ../shared/tools/ninja.exe beside the repository; without it the compile
# step is compared with the bare scheduler only.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
ninja=${NINJA_EXE:-$(cd .. && pwd)/shared/tools/ninja.exe}
scripts/install-packages
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target builder_bench >/dev/null
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all
scripts/wine-prefix setup "$WINEPREFIX"
trap 'scripts/wine-prefix teardown "$WINEPREFIX"' EXIT
scratch=$PWD/$build/bench-builder
mkdir -p "$scratch"
with_ninja=()
if [ -f "$ninja" ]; then
  with_ninja=(--ninja "Z:$(realpath "$ninja" | tr / '\\')")
else
  echo "no ninja.exe at $ninja (set NINJA_EXE): the compile step is compared with the bare scheduler only"
fi
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
status=0
wine "$build/bench/builder_bench.exe" "$build/bin/QuellmarkBuilder.exe" "$scratch" "${with_ninja[@]}" "$@" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
