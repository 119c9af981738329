#!/usr/bin/env bash
# The compression benchmark of the Windows build under Wine, beside the native
# gzip on the same bytes. Usage: bash tests/bench/compression/run_under_wine.sh [MB]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
exe=$root/build/windows/tests/bench/compression/compression_bench.exe
run() { "$root/scripts/wine-run" "$exe" "$@"; }
mb=${1:-100}
dir=$(mktemp -d /tmp/morvalen-bench-wine.XXXXXX)
trap 'rm -rf "$dir"' EXIT

run --generate "Z:$dir/input.bin" --mb "$mb"
ours_c=$(run --op compress --input "Z:$dir/input.bin" --output "Z:$dir/input.bin.gz")
ours_d=$(run --op decompress --input "Z:$dir/input.bin.gz" --output "Z:$dir/back.bin")
cmp -s "$dir/input.bin" "$dir/back.bin" || echo "ROUND TRIP MISMATCH"
# gzip writes its output to a file, as our operations keep theirs in memory.
gzip_c=$( { /usr/bin/time -f "%e %U %S" gzip -1 -c "$dir/input.bin" > "$dir/gzip.gz"; } 2>&1 )
gzip_d=$( { /usr/bin/time -f "%e %U %S" gzip -dc "$dir/input.bin.gz" > "$dir/gzip.bin"; } 2>&1 )

[ -n "${BENCH_VERBOSE:-}" ] && printf "%s\n" "$ours_c" "$ours_d" "gzip -1: $gzip_c" "gzip -d: $gzip_d"
figure() { sed -n "s/.*\b$2=\([0-9.]*\).*/\1/p" <<<"$1"; }
echo "compression of $mb MB mixed data under Wine (Windows build) against native gzip"
echo "  throughput in MB/s of uncompressed data; ratio = ours / gzip; goal: processor-time ratio >= 0.90"
printf '  %-10s %9s %9s %6s   %9s %9s %6s\n' "" "ours cpu" "gzip cpu" ratio "ours wall" "gzip wall" ratio
for op in compress decompress; do
  if [ $op = compress ]; then ours=$ours_c; gz=$gzip_c; else ours=$ours_d; gz=$gzip_d; fi
  awk -v op=$op -v mb="$mb" -v wall="$(figure "$ours" seconds)" -v cpu="$(figure "$ours" cpu)" -v g="$gz" 'BEGIN {
    split(g, t, " "); gw = t[1]; gc = t[2] + t[3];
    printf "  %-10s %9.1f %9.1f %6.2f   %9.1f %9.1f %6.2f  %s\n", op, mb/cpu, mb/gc, gc/cpu, mb/wall, mb/gw, gw/wall,
      (gc/cpu >= 0.9 ? "goal met" : "BELOW GOAL") }'
done
for op in compress decompress; do
  if [ $op = compress ]; then ours=$ours_c; else ours=$ours_d; fi
  awk -v op=$op -v extra="$(figure "$ours" peak_extra)" -v out="$(figure "$ours" out)" 'BEGIN {
    e = extra / 1048576; o = out / 1048576 + 2;
    printf "  %-10s peak above input %7.1f MB, limit output + 2 MB = %7.1f MB  %s\n", op, e, o, (e <= o ? "ok" : "OVER") }'
done
