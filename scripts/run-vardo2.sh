#!/usr/bin/env bash
# Starts the card terminal vardo2.exe under Wine against the approval-server
# simulator on a free loopback port: the example scenario's test store and card
# holders, the key file beside Krypel.dll, the terminal's settings pointing at
# the simulator. Without a display it runs on a private Xvfb. Stops the
# simulator when the terminal ends. Expects both trees built (scripts/run.sh
# --vardo2 builds them first).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$root/build/windows/approval-bin
server=$root/build/native/tools/approval-server/approval-server
drive=$root/build/windows/wineprefix/drive_c
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

"$server" --scenario "$root/tools/approval-server/example-scenario.ini" --key-file "$bin/Krypel.ini" \
  --port 0 --record "$work/requests.txt" >"$work/server.out" 2>&1 &
pids+=($!)
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^approval-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.out" >&2; exit 1; }

mkdir -p "$drive/Morvalen/Update"
printf '[TessarinInfo]\r\nvardo_Ip=127.0.0.1\r\nvardo_Port=%s\r\nvardo_Issue_code=SPED\r\nvardo_Portal=http://127.0.0.1:9\r\n' \
  "$port" >"$drive/Morvalen/Vardo_setting.ini"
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
