#!/usr/bin/env bash
# The earlier steps of the run command, kept behind `bash scripts/run.sh --interim`:
# the start-up configuration load of Tollex and Tollink with the support tool,
# and the card terminal's encrypted exchanges with the approval-server simulator.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
drive=$root/build/windows/wineprefix/drive_c
tool=$root/build/windows/src/apps/morvalen-tool/morvalen-tool.exe
if [ ! -f "$drive/Morvalen/Update/UpdateConfig.ini" ]; then
  echo "run: installing a sample configuration under C:\\Morvalen of the Wine prefix"
  mkdir -p "$drive/Morvalen/Update"
  printf '[UpdateInfo]\r\nUpdateCode=1234567890\r\nSI=%s\r\nSP=%s\r\n[UpdateList]\r\nCode0=0\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n[Log]\r\nLogWriteFlag=5\r\n' \
    "$(echo -n 127.0.0.1 | base64)" "$(echo -n 64211 | base64)" >"$drive/Morvalen/Update/UpdateConfig.ini"
fi
echo "== Tollex start-up configuration (morvalen-tool config)"
scripts/wine-run "$tool" config | tr -d '\r'
echo "== Tollink start-up configuration (morvalen-tool config --launcher)"
scripts/wine-run "$tool" config --launcher -- " " "1" " " " " | tr -d '\r'

echo "== Card terminal: encrypted exchanges through Krypel.dll with the approval-server simulator"
approval_bin=$root/build/windows/approval-bin
bash tests/win32/approval/run_with_simulator.sh \
  "$root/build/native/tools/approval-server/approval-server" \
  "$root/tools/approval-server/example-scenario.ini" \
  "$approval_bin/Krypel.ini" \
  "$root/scripts/wine-run" \
  "$approval_bin/approval_exchange_test.exe"
