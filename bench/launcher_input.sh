#!/usr/bin/env bash
# The launcher window's real input path at 144 DPI: a pointer move onto a
# button and a click on a page tab, each until its effect is on screen,
# against a paint of the same page in the same run. Runs the real
# QuellmarkLauncher.exe of a demo installation under Wine in a virtual X
# display (a prefix of its own at 144 DPI).
# Usage: bench/launcher_input.sh [repetitions]   (30 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display, run this script again inside a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
scripts/install-packages
cmake --preset windows >/dev/null
cmake --build --preset windows --target launcher_input_bench QuellmarkLauncher make_kit >/dev/null
export WINEPREFIX=$PWD/build/bench-wineprefix WINEDEBUG=-all
work=$PWD/build/bench-input
rm -rf "$work"
scripts/wine-prefix setup "$WINEPREFIX"
trap 'scripts/wine-prefix teardown "$WINEPREFIX"' EXIT
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wine build/standins/make_kit.exe "$work" >/dev/null
cp build/bin/QuellmarkLauncher.exe "$work/"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
status=0
wine build/bench/launcher_input_bench.exe "$work" "${1:-30}" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
