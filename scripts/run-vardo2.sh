#!/usr/bin/env bash
# Starts the card terminal vardo2.exe under Wine against the approval-server
# simulator on a free loopback port: the example scenario's test store and card
# holders, the key file beside Krypel.dll, the terminal's settings pointing at
# the simulator. Without a display it runs on a private Xvfb. Stops the
# simulator when the terminal ends. Expects both trees built (scripts/run.sh
# --vardo2 builds them first).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/lib/approval-simulator.sh"
bin=$root/build/windows/approval-bin
server=$root/build/native/tools/approval-server/approval-server
drive=$root/build/windows/wineprefix/drive_c
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

"$server" --scenario "$root/tools/approval-server/example-scenario.ini" --key-file "$bin/Krypel.ini" \
  --port 0 --record "$work/requests.txt" >"$work/server.out" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/server.out") || { cat "$work/server.out" >&2; exit 1; }

write_terminal_settings "$drive" "$port" http://127.0.0.1:9
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:77
  echo "run: no display; vardo2 runs on Xvfb $DISPLAY (look with: import -display :77 -window root shot.png)"
fi
echo "run: approval-server simulator on 127.0.0.1:$port"
echo "run: log in with business number 1234567890 and authentication number 246810;"
echo "     the card reader takes keystrokes such as 9410123456781234= followed by Enter"
echo "run: receipts are drawn into $bin/receipt.bmp"
VARDO2_RECEIPT_BITMAP="Z:${bin//\//\\}\\receipt.bmp" "$root/scripts/wine-run" "$bin/vardo2.exe"
echo "run: requests the simulator received:"
tr -d '\r' <"$work/requests.txt" | cut -c1-80
