# Sourced by the benchmarks that run one program in the build's Wine prefix,
# with `bench_target` (the benchmark's program) set: installs what is missing,
# builds it, and sets up the prefix, which is torn down when the script ends.
scripts/install-packages
cmake --preset windows >/dev/null
cmake --build --preset windows --target "$bench_target" >/dev/null
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all
scripts/wine-prefix setup "$WINEPREFIX"
trap 'scripts/wine-prefix teardown "$WINEPREFIX"' EXIT
