#!/usr/bin/env bash
# The scripts' process stopping: only a running child of the script is
# signalled; a number that now names another program's process is passed over.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/own-processes.sh"
failures=0
check() { if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
gone() { ! kill -0 "$1" 2>/dev/null; }

sleep 30 &
child=$!
check "a running child is its own" own_child "$child"
stop_own_and_wait "$child"
check "a running child is stopped" gone "$child"
check "a stopped and collected child is no longer its own" eval '! own_child "$child"'

# A process of somebody else: started by a subshell that has ended, as a
# number handed on by the kernel would be.
stranger=$( (sleep 30 >/dev/null 2>&1 & echo $!) )
check "another program's process is not its own" eval '! own_child "$stranger"'
stop_own "$stranger"
sleep 0.2
check "another program's process survives stop_own" kill -0 "$stranger"
kill "$stranger"

check "empty numbers are passed over" stop_own "" ""
exit $((failures > 0))
