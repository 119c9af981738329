#!/usr/bin/env bash
# Runs the start benchmark under Wine on Xvfb: an installation under
# C:\Morvalen past its first use (no first-use shortcut work), whose server
# is not reachable and whose start delay (1500 ms) keeps Tollex from
# connecting while it is measured. It runs in a Wine prefix of its own
# (wine_session_begin), removed afterwards.
#   bash tests/bench/tollex-start/run_under_wine.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
cmake --build "$root/build/windows" --target start_bench -j2 >/dev/null
source "$root/scripts/lib/wine-session.sh"
wine_session_begin "$root"
hold_unreachable_port
mkdir -p "$drive/Morvalen/Update"
cp "$root/build/windows/src/apps/tollex/Tollex.exe" "$drive/Morvalen/Update/Tollex.exe"
printf '[UpdateInfo]\r\nUpdateCode=1234567890\r\nSI=%s\r\nSP=%s\r\nUpdateServiceUsed=1\r\nMessageOutput=0\r\nInitialUpdate=1\r\nInitialScript=1\r\n[UpdateSwitch]\r\nCode=4\r\n[StartDelay]\r\nDelayClient=1500\r\n' \
  "$(b64 127.0.0.1)" "$(b64 "$port")" >"$drive/Morvalen/Update/UpdateConfig.ini"
# Both on the same virtual desktop of the prefix, so neither pays alone for starting it.
"$root/scripts/wine-run" reg add 'HKCU\Software\Wine\AppDefaults\minimal_window.exe\Explorer' /v Desktop /t REG_SZ \
  /d Morvalen /f >/dev/null 2>&1
cp "$root/build/windows/tests/bench/tollex-start/minimal_window.exe" "$drive/Morvalen/minimal_window.exe"
ls -l "$drive/Morvalen/Update/Tollex.exe" "$drive/Morvalen/minimal_window.exe" | awk '{print $9 ": " $5 " bytes"}'
"$root/scripts/wine-run" "$root/build/windows/tests/bench/tollex-start/start_bench.exe" \
  'C:\Morvalen\Update\Tollex.exe' 'C:\Morvalen\minimal_window.exe' "${1:-15}" | tr -d '\r'
