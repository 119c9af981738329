#!/usr/bin/env bash
# The project's run command: a real update run of Tollex.exe on this machine.
#   bash scripts/run.sh [--interim] [--no-setup]
# It builds what the run needs, starts the update-server simulator with the
# bundled scenario (scripts/run-scenario.ini), lays out a fresh installation
# under C:\Morvalen of a Wine prefix of its own, build/run/prefix, copied from
# the project's prefix and kept after the run (Tollex.exe, UpdateConfig.ini
# pointing at the simulator, the card terminal as a small managed program that
# is running), and runs Tollex.exe. With a display the window is yours to
# answer; without one it runs on Xvfb, the question is answered Yes by the UI
# driver and screenshots are saved. Then it prints the result, what changed
# on disk and where the log is.
#   --interim   also the earlier steps: the start-up configuration load of
#               Tollex and Tollink with the support tool, and the card
#               terminal's exchanges with the approval-server simulator
#   --no-setup  skip the package installation and the build
#   --logon     the logon chain instead of a Tollex run started by hand: the
#               autostart value starts Tollink.exe hidden, it updates an older
#               Tollex.exe (program 0, served by the same simulator), swaps in
#               a delivered Tollink.exe_Upgrade and hands over to Tollex, which
#               runs the update above, hidden as at logon
#   --vardo2    instead: the card terminal vardo2.exe against the
#               approval-server simulator (test store 1234567890 / 246810,
#               test card 9410123456781234). With a display until its window
#               is closed; without one a driven demonstration that ends by
#               itself (scripts/run-vardo2.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
interim=0 setup=1 vardo2=0 logon=0
for arg in "$@"; do
  case $arg in
    --interim) interim=1 ;;
    --no-setup) setup=0 ;;
    --vardo2) vardo2=1 ;;
    --logon) logon=1 ;;
    *) echo "usage: bash scripts/run.sh [--interim] [--no-setup] [--logon] [--vardo2]" >&2; exit 2 ;;
  esac
done

if [ $vardo2 = 1 ]; then
  if [ $setup = 1 ]; then
    bash scripts/setup.sh
    cmake --preset native >/dev/null && cmake --build --preset native -j "$(nproc)"
    cmake --preset windows >/dev/null && cmake --build --preset windows -j "$(nproc)"
  fi
  bash scripts/wine-prefix.sh
  exec bash scripts/run-vardo2.sh
fi

if [ $setup = 1 ]; then
  bash scripts/setup.sh
  cmake --preset native >/dev/null
  cmake --preset windows >/dev/null
  if [ $interim = 1 ]; then
    cmake --build --preset native -j "$(nproc)"
    cmake --build --preset windows -j "$(nproc)"
  else
    cmake --build build/native --target update-server -j "$(nproc)"
    cmake --build build/windows --target tollex tollink managed_sample managed_sample_next ui_driver morvalen-tool -j "$(nproc)"
  fi
fi
bash scripts/wine-prefix.sh
source "$root/scripts/lib/wine-session.sh"  # helpers only: this run keeps its installation

wine_run=$root/scripts/wine-run
bin=$root/build/windows
tollex_exe=$bin/src/apps/tollex/Tollex.exe
tollink_exe=$bin/src/apps/tollink/Tollink.exe
sample_exe=$bin/tests/win32/tollex/managed_sample.exe
next_sample_exe=$bin/tests/win32/tollex/managed_sample_next.exe  # the same program, one version later
driver_exe=$bin/tests/win32/ui_driver/ui_driver.exe
tool_exe=$bin/src/apps/morvalen-tool/morvalen-tool.exe
server_bin=$root/build/native/tools/update-server/update-server
out=$root/build/run
# The run has a Wine prefix of its own, copied from the project's: tests that
# share the project's prefix never meet this run's installation, its autostart
# value or its programs, and stopping this run's Wine stops nothing of theirs.
# The prefix stays after the run, to look at; the next run starts afresh.
kept_prefix_begin "$out" "$root/build/windows/wineprefix"
mkdir -p "$out/payload" "$out/screenshots"
drive=$WINEPREFIX/drive_c

server_pid= private_xvfb_pid=
cleanup() {
  stop_own "$server_pid"
  # The logon value would start the launcher of this demonstration when the
  # run's prefix is next used.
  [ $logon = 1 ] && "$wine_run" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' \
    /v MorvalenUpdateService /f >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_own "$private_xvfb_pid"
}
trap cleanup EXIT

if [ $interim = 1 ]; then
  bash "$root/scripts/run-interim.sh"
fi

echo "== update-server simulator"
cp "$root/scripts/run-scenario.ini" "$out/scenario.ini"
cp "$next_sample_exe" "$out/payload/vardo2.exe"
if [ $logon = 1 ]; then
  # The launcher's program: Tollex itself, the build just made.
  cp "$tollex_exe" "$out/payload/Tollex.exe"
  printf '\n[Program 0]\nupdate_id = 1000\nupdate_perm = 1\nmain_name = Tollex.exe\nfile1 = C:\\Morvalen\\Update\\Tollex.exe | 0 | file:payload/Tollex.exe\n' \
    >>"$out/scenario.ini"
fi
"$server_bin" --port 0 --scenario "$out/scenario.ini" --record "$out/received.txt" --uploads "$out/uploads" \
  >"$out/server.out" 2>&1 &
server_pid=$!
port=$(simulator_port "$out/server.out") || { cat "$out/server.out"; echo "run: the simulator did not start" >&2; exit 1; }
echo "listening on 127.0.0.1:$port"

echo "== installation under C:\\Morvalen"
mkdir -p "$drive/Morvalen/Update" "$drive/Morvalen/Help"
cp "$tollex_exe" "$drive/Morvalen/Update/Tollex.exe"
launcher_settings=
if [ $logon = 1 ]; then
  printf 'older build' >>"$drive/Morvalen/Update/Tollex.exe"  # runs; differs from the served copy
  cp "$tollink_exe" "$drive/Morvalen/Update/Tollink.exe"
  cp "$tollink_exe" "$drive/Morvalen/Update/Tollink.exe_Upgrade"
  printf 'delivered' >>"$drive/Morvalen/Update/Tollink.exe_Upgrade"
  launcher_settings='AutoStartRegType=1\r\nAutoStartRegPath0=HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\r\n'
fi
cp "$sample_exe" "$drive/Morvalen/vardo2.exe"
printf 'old library\r\n' >"$drive/Morvalen/old.dll"
printf '[Server]\r\nPort=9000\r\n' >"$drive/Morvalen/Vardo_setting.ini"
printf '[UpdateInfo]\r\nUpdateCode=1234567890\r\nBusinessNo=2208112345\r\nSI=%s\r\nSP=%s\r\nST=%s\r\nMessageOutput=1\r\nReExecute=1\r\nUpdateServiceUsed=1\r\nInitialUpdate=1\r\nInitialScript=1\r\n%b[UpdateSwitch]\r\nCode=4\r\n[UpdateList]\r\nCode0=0\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n[Log]\r\nLogWriteFlag=5\r\n' \
  "$(b64 127.0.0.1)" "$(b64 "$port")" "$(b64 3000)" "$launcher_settings" >"$drive/Morvalen/Update/UpdateConfig.ini"
snapshot() { (cd "$drive/Morvalen" && find . -type f -not -path './Update/Log/*' -exec md5sum {} + | sort -k2); }
snapshot >"$out/before.txt"

# drive_with SCRIPT: the UI driver runs it (screenshots to build/run/screenshots); its status in $code.
drive_with() {
  set +e
  run_ui_script "$wine_run" "$driver_exe" "$1" "$out/drive.ui" "$out/drive.log" "$out/screenshots"
  code=$?
  set -e
}

if [ $logon = 1 ]; then
  echo "== logon start: Tollink.exe, then Tollex.exe"
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || start_private_xvfb
  drive_with "$root/scripts/run-logon.ui"
elif [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "== Tollex.exe"
  echo "(on your display: answer the question about the running card terminal)"
  "$wine_run" 'C:\Morvalen\vardo2.exe' &
  sleep 2
  set +e; "$wine_run" 'C:\Morvalen\Update\Tollex.exe'; code=$?; set -e
else
  echo "== Tollex.exe"
  start_private_xvfb
  drive_with "$root/scripts/run-drive.ui"
fi
screenshots_to_png "$out/screenshots"
sleep 1
snapshot >"$out/after.txt"

echo "== result"
if [ $logon = 1 ]; then
  echo "logon chain: driver status $code (0 = every step as expected)"
else
  echo "Tollex run: exit status $code (0 = ended normally)"
fi
log_file=$(ls -t "$drive"/Morvalen/Update/Log/Tollex/*.log 2>/dev/null | head -1 || true)
if [ -n "$log_file" ]; then
  iconv -f CP949 -t UTF-8 "$log_file" | tr -d '\r' | grep -E 'uClient\.(FormCreate|ResultMessage|ResultExecute|TollinkChange)|Download File Complete|Update Process\[(04|05|08|09|10|12|13)\]|Program Close' | cut -c1-220 || true
fi
if [ -f "$out/drive.log" ]; then
  echo "report shown:"
  grep -m1 -o '"시스템 업데이트[^"]*"' "$out/drive.log" | sed 's/\\r\\n/\n/g; s/^"//; s/"$//' | sed 's/^/  | /' || true
fi
echo "requests the simulator received: $(grep -c . "$out/received.txt" 2>/dev/null || echo 0) lines in $out/received.txt"
echo "== what changed under C:\\Morvalen (log folder left out)"
awk 'NR == FNR { before[$2] = $1; next }
     { if (!($2 in before)) print "  added:   " $2; else if (before[$2] != $1) print "  changed: " $2; delete before[$2] }
     END { for (f in before) print "  removed: " f }' "$out/before.txt" "$out/after.txt"
echo "Vardo_setting.ini now:"; tr -d '\r' <"$drive/Morvalen/Vardo_setting.ini" | sed 's/^/  /'
echo "UpdateConfig.ini markers: $(tr -d '\r' <"$drive/Morvalen/Update/UpdateConfig.ini" | grep -E '^Initial(Update|Script)=' | tr '\n' ' ')"
echo "== where to look"
echo "log:         ${log_file:-"(none)"}"
echo "screenshots: $out/screenshots"
echo "simulator:   $out/server.out, $out/received.txt"
exit "$code"
