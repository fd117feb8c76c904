#!/usr/bin/env bash
# The disc import of a split-track dump and of a CloneCD dump of about 700 MB against sha256File of
# the same image, in one run. Arguments: [megabytes] [repetitions].
set -euo pipefail
cd "$(dirname "$0")/.."
bench_target=disc_import_bench
. bench/build_and_prefix.sh
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
status=0
wine build/bench/disc_import_bench.exe "$(winepath -w "$PWD/build/bench-disc-import")" "$@" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
