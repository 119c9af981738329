#!/usr/bin/env bash
# Runs vardo2_pay_bench.exe under Wine: the simulator on a free port, vardo2.exe
# logged in and its yardstick pay_yardstick.exe started (on a private Xvfb
# when no display is set), then the benchmark.
#   run_pay_bench.sh <approval-server> <approval-bin> [rounds]
set -euo pipefail
server=$1 bin=$(cd "$2" && pwd) rounds=${3:-20}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
wine_run=$root/scripts/wine-run
export WINEPREFIX=${WINEPREFIX:-$bin/../wineprefix}
drive=$WINEPREFIX/drive_c
work=$(mktemp -d)
shots=$work
receipt=$work/receipt.bmp
pids=()
. "$root/scripts/lib/vardo2-driving.sh"
# As in the end-to-end run, the terminal runs on the X display itself, so
# that the benchmark finds its window.
terminal_off_virtual_desktop "$wine_run"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  terminal_back_on_virtual_desktop "$wine_run"
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_private_xvfb
  pids+=("$private_xvfb_pid")
fi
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
