#!/usr/bin/env bash
# Paint time of each launcher page at 144 DPI and the time from start to the
# first painted window, on a demo installation, under Wine in a virtual X
# display (a prefix of its own at 144 DPI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages
cmake --preset windows >/dev/null
cmake --build --preset windows --target launcher_window_bench QuellmarkLauncher make_kit >/dev/null
export WINEPREFIX=$PWD/build/bench-wineprefix WINEDEBUG=-all
work=$PWD/build/bench-launcher
rm -rf "$work"
run() {
  scripts/wine-prefix setup "$WINEPREFIX"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wine build/standins/make_kit.exe "$work" >/dev/null
  cp build/bin/QuellmarkLauncher.exe "$work/"
  wine build/bench/launcher_window_bench.exe "$work" "${1:-50}" "${2:-5}"
  scripts/wine-prefix teardown "$WINEPREFIX"
}
# Without a display, run this script again inside a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
run "$@"
