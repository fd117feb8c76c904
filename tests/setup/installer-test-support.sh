# Sourced by the installer tests: builds the installer, makes a Wine prefix of
# the test's own and offers the small checks both tests use.
#   source installer-test-support.sh <build folder> <test name>
# sets: build, source, setup (the installer), work (the test's folder),
# user_dir (the prefix's profile folder), kit (the demo kit setup carries).

build=$(cd "$1" && pwd)
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$build/setup/installer/$2
rm -rf "$work" && mkdir -p "$work"

cmake --build "$build" --target installer >"$work/installer-build.log" 2>&1 ||
  { cat "$work/installer-build.log"; exit 1; }
setup=$(sed -n 's/^.*Installer: \(.*\) ([0-9]* bytes)$/\1/p' "$work/installer-build.log" | tail -1)
[ -f "$setup" ] || { echo "the installer target named no installer"; exit 1; }
kit=$build/setup/installer/demo-kit

export WINEPREFIX=$work/wineprefix WINEDEBUG=-all
# No entries in the host's desktop menus.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
"$source/scripts/wine-prefix" setup "$WINEPREFIX"
trap '"$source/scripts/wine-prefix" teardown "$WINEPREFIX"' EXIT
user_dir=$(ls -d "$WINEPREFIX/drive_c/users/"* | grep -v /Public | head -1)

failures=0
# A silent setup or uninstall says nothing; its trace of the programs it
# started (the engine's commands, in order) shows where a failing one stopped.
setup_trace=$work/last-setup.trace
traced() {  # traced <command...>: runs it with the process trace in $setup_trace
  WINEDEBUG=+process "$@" 2>"$setup_trace"
}
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; return; fi
  echo "FAIL  $what"
  failures=$((failures + 1))
  if [ -s "$setup_trace" ]; then
    echo "      programs the last silent run started:"
    grep -a 'CreateProcessInternalW app' "$setup_trace" | sed 's/^.*cmdline /        /' | tail -15 || true
  fi
}
finish_checks() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
}
winpath() { winepath -w "$1" 2>/dev/null; }
same() { cmp -s "$1" "$2"; }
exit_code() { set +e; "$@"; local code=$?; set -e; echo "$code"; }
