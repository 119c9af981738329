#!/usr/bin/env bash
# Runs vardo2_pay_bench.exe under Wine: the simulator on a free port, vardo2.exe
# logged in and its yardstick pay_yardstick.exe started (on a private Xvfb
# when no display is set), then the benchmark.
#   run_pay_bench.sh <approval-server> <approval-bin> [rounds]
set -euo pipefail
server=$1 bin=$(cd "$2" && pwd) rounds=${3:-20}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
. "$root/scripts/lib/approval-simulator.sh"
wine_run=$root/scripts/wine-run
export WINEPREFIX=${WINEPREFIX:-$bin/../wineprefix}
drive=$WINEPREFIX/drive_c
work=$(mktemp -d)
pids=()
# As in the end-to-end run, the terminal runs on the X display itself, so
# that the benchmark finds its window.
terminal_off_virtual_desktop "$wine_run"
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  terminal_back_on_virtual_desktop "$wine_run"
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:$((200 + RANDOM % 700))
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi
"$server" --scenario "$root/tools/approval-server/example-scenario.ini" --key-file "$bin/Krypel.ini" --port 0 \
  >"$work/server.out" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/server.out") || true
write_terminal_settings "$drive" "$port"
"$wine_run" "$bin/vardo2.exe" >/dev/null 2>&1 &
pids+=($!)
drv() { "$wine_run" "$bin/vardo2_driver.exe" "$@"; }
drv wait vardo2.Login 20000
drv set vardo2.Login 101 1234567890
drv set vardo2.Login 102 246810
drv click vardo2.Login 103
drv wait '바르도#' 10000
"$wine_run" "$bin/pay_yardstick.exe" "$port" >/dev/null 2>&1 &
pids+=($!)
set +e
MORVALEN_APPROVAL_PORT=$port "$wine_run" "$bin/vardo2_pay_bench.exe" "$rounds" | tr -d '\r'
status=${PIPESTATUS[0]}
set -e
drv close '바르도#' || true
exit "$status"
