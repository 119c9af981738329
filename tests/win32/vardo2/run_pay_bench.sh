#!/usr/bin/env bash
# Runs vardo2_pay_bench.exe under Wine: the simulator on a free port, vardo2.exe
# logged in and its yardstick pay_yardstick.exe started (on a private Xvfb
# when no display is set), then the benchmark.
#   run_pay_bench.sh <approval-server> <approval-bin> [rounds]
set -euo pipefail
server=$1 bin=$(cd "$2" && pwd) rounds=${3:-20}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
wine_run=$root/scripts/wine-run
pids=()
# The benchmark works in a copy of the project's prefix, removed at its end:
# whatever an earlier run left in the project's prefix (its installation, its
# programs' settings) cannot stop the terminal, and nothing of this run stays.
session_cleanup() {
  stop_own_and_wait "${pids[@]}"
}
. "$root/scripts/lib/wine-session.sh"
export WINEPREFIX=${WINEPREFIX:-$bin/../wineprefix}
wine_session_begin "$root"
shots=$work
receipt=$work/receipt.bmp
. "$root/scripts/lib/vardo2-driving.sh"
# As in the end-to-end run, the terminal runs on the X display itself, so
# that the benchmark finds its window.
terminal_off_virtual_desktop "$wine_run"
start_server "$root/tools/approval-server/example-scenario.ini"
write_terminal_settings "$drive" "$port"
rm -f "$drive/Morvalen/Vardo_pending_cancel.txt"
start_terminal
login 246810
drv wait '바르도#' 10000
"$wine_run" "$bin/pay_yardstick.exe" "$port" >/dev/null 2>&1 &
pids+=($!)
set +e
MORVALEN_APPROVAL_PORT=$port "$wine_run" "$bin/vardo2_pay_bench.exe" "$rounds" | tr -d '\r'
status=${PIPESTATUS[0]}
set -e
end_terminal
exit "$status"
