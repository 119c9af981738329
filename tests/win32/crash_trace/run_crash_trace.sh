#!/usr/bin/env bash
# crash_on_purpose.exe under Wine, once for each way of crashing: the process
# ends with the exception code, the crash line names the code, the module and
# offset and the dump, the dump is a minidump of that crash, and of the
# program's dumps only the newest five stay (other files untouched).
#   run_crash_trace.sh <wine-run> <crash_on_purpose.exe> <work folder> [--emulated]
# --emulated: the 32-bit Wine runs under the i386 emulator, which hands Wine
# no trap number with a fault: Wine reports every fault as an illegal
# instruction (C000001D), and its dump writer finds no module list there.
# What the handler does with them is checked all the same.
set -euo pipefail
wine_run=$1 exe=$2 work=$(realpath -m "$3") emulated=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failed=0
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAILED: $kind: $1"; failed=1; fi
}

# kind, exception code, module the address must lie in ("" for any)
fault_code=C0000005 overflow_code=C00000FD dump_check=()
if [ "$emulated" = --emulated ]; then
  fault_code=C000001D overflow_code=C000001D dump_check=(--modules-may-be-missing)
fi
cases=(
  "access $fault_code crash_on_purpose.exe"
  "raise E0424242 "
  "stack $overflow_code crash_on_purpose.exe"
)
for entry in "${cases[@]}"; do
  read -r kind code module <<<"$entry"
  dir=$work/$kind
  rm -rf "$dir" && mkdir -p "$dir"
  # Six dumps of earlier crashes, one of another program, and a file only
  # named like a dump.
  for day in 1 2 3 4 5 6; do printf 'old' >"$dir/crash_on_purpose_2020010${day}_000000_1.dmp"; done
  printf 'other' >"$dir/other_20200101_000000_1.dmp"
  printf 'note' >"$dir/crash_on_purpose_note.dmp"
  set +e
  timeout 300 "$wine_run" "$exe" "Z:$dir" "$kind" >"$dir/out.txt" 2>&1
  status=$?
  set -e
  check "exit status is the code's low byte (was $status)" test "$status" = $((0x${code: -2}))
  line=$(tr -d '\r' <"$dir/crash.log" 2>/dev/null || true)
  pattern="^Unhandled exception $code at ${module:-[^ ]+}\\+0x[0-9A-F]{8}, dump (crash_on_purpose_[0-9]{8}_[0-9]{6}_[0-9]+\\.dmp)$"
  if [[ $line =~ $pattern ]]; then
    dump=${BASH_REMATCH[1]}
    check "dump $dump is a minidump of the crash" python3 "$here/check_minidump.py" "${dump_check[@]}" "$dir/$dump" "$code" "$line" "$exe"
  else
    check "one crash line naming code, module and dump (was '$line')" false
  fi
  kept=$(cd "$dir" && ls crash_on_purpose_2*.dmp | LC_ALL=C sort | tr '\n' ' ')
  check "the newest five dumps kept (were: $kept)" test "$kept" = \
    "crash_on_purpose_20200103_000000_1.dmp crash_on_purpose_20200104_000000_1.dmp crash_on_purpose_20200105_000000_1.dmp crash_on_purpose_20200106_000000_1.dmp ${dump:-none} "
  check "other files kept" test -f "$dir/other_20200101_000000_1.dmp" -a -f "$dir/crash_on_purpose_note.dmp"
  unset dump
done
exit $failed
