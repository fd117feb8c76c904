# Sourced by the launcher window benchmarks, with `work` (a folder) and
# `bench_target` (the benchmark's program) set: runs the calling script again
# inside a virtual X display when there is none, builds what it needs, and
# writes a demo installation with the launcher beside it to $work, in a Wine
# prefix of its own at 144 DPI that is torn down when the script ends.
scripts/install-packages
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
cmake --preset windows >/dev/null
cmake --build --preset windows --target "$bench_target" QuellmarkLauncher make_kit >/dev/null
export WINEPREFIX=$PWD/build/bench-wineprefix WINEDEBUG=-all
rm -rf "$work"
scripts/wine-prefix setup "$WINEPREFIX"
trap 'scripts/wine-prefix teardown "$WINEPREFIX"' EXIT
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wine build/standins/make_kit.exe "$work" >/dev/null
cp build/bin/QuellmarkLauncher.exe "$work/"
