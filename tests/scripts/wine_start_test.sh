#!/usr/bin/env bash
# The Wine start wrapper, with a stand-in for the Wine loader: failed starts
# go to the journal with Wine's own lines, and a start that wrote nothing is
# made once more, traced, only where the caller asked for it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi; }

# A loader that fails silently on its first start and runs on the next ones.
cat >"$work/flaky-loader" <<'LOADER'
#!/usr/bin/env bash
if [ ! -f "$STATE" ]; then : >"$STATE"; exit 1; fi
echo "ran $*"
LOADER
# A loader whose program prints, then fails, with a line of Wine's own.
cat >"$work/failing-loader" <<'LOADER'
#!/usr/bin/env bash
echo "partial output"
echo "wine client error:0: recvmsg: Connection reset by peer" >&2
exit 3
LOADER
chmod +x "$work"/*-loader

start() {  # start RERUN-DIR LOADER ARGS...: output, then status, of one wrapped start
  local rerun=$1
  shift
  set +e
  STATE=$work/state MORVALEN_WINE_JOURNAL=$work/journal MORVALEN_WINE_RERUN_EMPTY=$rerun \
    bash -c '. "$0/../../scripts/lib/wine-start.sh"; wine_start "$@"' "$here" "$@" 2>"$work/stderr"
  echo "status $?"
  set -e
}

rm -f "$work/state" "$work/journal"
check "an empty start is made again when asked" "ran x
status 0" "$(start "$work/traces" "$work/flaky-loader" x)"
check "the second start is announced" 1 "$(grep -c 'wrote nothing' "$work/stderr")"
check "the journal counts the empty start" 1 "$(grep -c 'empty start' "$work/journal")"
check "the traced start's file is kept" 1 "$(ls "$work/traces" | wc -l)"

rm -f "$work/state" "$work/journal"
check "without the request an empty start stands" "status 1" "$(start "" "$work/flaky-loader" x)"
check "and is in the journal" 1 "$(grep -c 'status=1' "$work/journal")"

rm -f "$work/journal"
check "a start that printed is never made again" "partial output
status 3" "$(start "$work/traces" "$work/failing-loader")"
check "its error output is passed on" "wine client error:0: recvmsg: Connection reset by peer" "$(cat "$work/stderr")"
check "Wine's own line is in the journal" 1 "$(grep -c '^    wine client error' "$work/journal")"

exit $((failures > 0))
