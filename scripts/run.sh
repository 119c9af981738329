#!/usr/bin/env bash
# The project's run command: installs what is missing, builds both trees and
# runs the suite against the bundled simulators on this machine, under Wine
# with the Korean code page. Today it loads a sample installation with the
# support tool exactly as Tollex and Tollink start; the update programs and
# the card terminal join here as they are built.
#
#   bash scripts/run.sh --vardo2   builds, then starts the card terminal vardo2.exe
#                                  against the approval-server simulator (test store
#                                  1234567890 / 246810, test card 9410123456781234)
#                                  until its window is closed
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mode=${1:-suite}

bash scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
bash scripts/wine-prefix.sh

drive=$root/build/windows/wineprefix/drive_c
if [ "$mode" == "--vardo2" ]; then
  exec bash scripts/run-vardo2.sh
fi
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
