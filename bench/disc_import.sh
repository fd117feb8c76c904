#!/usr/bin/env bash
# The disc import on a split-track dump of about 700 MB against sha256File of
# the same image, in one run. Arguments: [megabytes] [repetitions].
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages
cmake --preset windows >/dev/null
cmake --build --preset windows --target disc_import_bench >/dev/null
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all
scripts/wine-prefix setup "$WINEPREFIX"
trap 'scripts/wine-prefix teardown "$WINEPREFIX"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
status=0
wine build/bench/disc_import_bench.exe "$(winepath -w "$PWD/build/bench-disc-import")" "$@" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
