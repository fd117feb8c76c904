#!/usr/bin/env bash
# sha256File over a 700 MB file against BCrypt in memory and sha256sum, in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_target=sha256_bench
. bench/build_and_prefix.sh
file=$PWD/build/bench-700mb.bin
[ -f "$file" ] || head -c 734003200 /dev/urandom > "$file"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors, shared)"
sha256sum "$file" >/dev/null
start=$(date +%s.%N); sha256sum "$file" >/dev/null; end=$(date +%s.%N)
status=0
wine build/bench/sha256_bench.exe "$file" "$(awk "BEGIN{print $end - $start}")" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
