#!/usr/bin/env bash
# Tollink.exe under Wine against the update-server simulator, driven from
# outside by the UI driver: the logon chain (Tollink updates Tollex, swaps in
# its own upgrade, hands over, Tollex runs its own update), the next logon,
# the hand-over text, the service switched off, an unreachable server and the
# settings panel. Each case starts from a fresh installation under
# C:\Morvalen (the one there is kept and put back); screenshots go to the
# artifact folder as PNG files.
#   run_e2e.sh <wine-run> <ui_driver.exe> <Tollink.exe> <Tollex.exe> <command_line_echo.exe>
#              <managed_sample.exe> <morvalen-tool.exe> <update-server> <script folder> <artifact folder>
set -euo pipefail
wine_run=$1 driver=$2 tollink=$3 tollex=$4 echo_exe=$5 sample=$6 tool=$7 server=$8 scripts=$9
artifacts=$(realpath -m "${10}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../../scripts/lib/wine-session.sh"
mkdir -p "$artifacts"
rm -f "$artifacts"/*.bmp "$artifacts"/*.png "$artifacts"/*.log "$artifacts"/*.txt
server_pid= server2_pid=
session_cleanup() {
  stop_own "$server_pid" "$server2_pid"
}
wine_session_begin "$here/../../.."
update=$drive/Morvalen/Update

# serve SCENARIO [2]: a simulator of its own on a free port, in $port (or $port2).
serve() {
  local scenario=$1 slot=${2:-} pid_var=server${2:-}_pid out=$work/server${2:-}.out found
  stop_own_and_wait "${!pid_var}"
  "$server" --port 0 --scenario "$scenario" --record "$artifacts/$case.received$slot.txt" >"$out" 2>&1 &
  printf -v "$pid_var" '%s' $!
  found=$(simulator_port "$out") || { cat "$out"; return 1; }
  printf -v "port$slot" '%s' "$found"
}

# install TOLLEX_EXE EXTRA_UPDATEINFO [TIME_OUT]: the launcher, Tollex (or a stand-in),
# the card terminal as managed program, settings pointing at $port.
install() {
  stop_session_programs
  keep_log
  installed_for=$case
  rm -rf "$drive/Morvalen"
  mkdir -p "$update"
  cp "$tollink" "$update/Tollink.exe"
  [ -n "$1" ] && cp "$1" "$update/Tollex.exe"
  cp "$sample" "$drive/Morvalen/vardo2.exe"
  printf '[UpdateInfo]\r\nUpdateCode=1234567890\r\nBusinessNo=2208112345\r\nDeviceCode=0000004711\r\nSI=%s\r\nSP=%s\r\nST=%s\r\nReExecute=1\r\nInitialUpdate=1\r\nInitialScript=1\r\nAutoStartRegType=1\r\nAutoStartRegPath0=HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\r\n%b[UpdateSwitch]\r\nCode=4\r\n[UpdateList]\r\nCode0=0\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n[Log]\r\nLogWriteFlag=5\r\n' \
    "$(b64 127.0.0.1)" "$(b64 "$port")" "$(b64 "${3:-3000}")" "$2" >"$update/UpdateConfig.ini"
}

failed=0
# drive UI_FILE: the driver runs the script with @ART@, @PORT@ and @PORT2@ filled in.
drive() {
  echo "== $case"
  if ! run_ui_script "$wine_run" "$driver" "$1" "$work/$case.ui" "$artifacts/$case.log" "$artifacts" \
      "s|@PORT@|${port:-}|g" "s|@PORT2@|${port2:-}|g"; then
    echo "FAILED: $case (driver)"; failed=1
  fi
}
# drive_here: the script from standard input.
drive_here() { cat >"$work/$case.in.ui"; drive "$work/$case.in.ui"; }
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAILED: $case: $1"; failed=1; fi
}
# The programs' log of the installation, kept in the artifacts as UTF-8.
keep_log() { [ -n "${installed_for:-}" ] && logged >"$artifacts/$installed_for.program.log" || true; }
logged() { iconv -f CP949 -t UTF-8 "$update"/Log/Tollex/*.log 2>/dev/null | tr -d '\r'; }
# Not grep -q: its early exit would fail the pipe under pipefail.
has_logged() { logged | grep -F -- "$1" >/dev/null; }
not_logged() { ! has_logged "$1"; }
# The arguments part of the stand-in's command line: what follows the program path.
handed_over() {
  for _ in $(seq 100); do [ -f "$update/command_line.txt" ] && break; sleep 0.1; done
  head -1 "$update/command_line.txt" 2>/dev/null | sed -E 's/^("[^"]*"|[^ ]*) //'
}
same() { cmp -s "$1" "$2"; }

logon_value='C:\\Morvalen\\Update\\Tollink.exe \" \" \"1\" \" \" \" \"'
payload=$work/payload
mkdir -p "$payload"
cp "$tollex" "$payload/Tollex.exe"
cp "$sample" "$payload/vardo2.exe"
printf 'new build' >>"$payload/vardo2.exe"
cp "$tollex" "$work/Tollex.old.exe"
printf 'old build' >>"$work/Tollex.old.exe"   # still runs; differs from the served copy
cp "$tollink" "$work/Tollink.upgrade.exe"
printf 'upgrade' >>"$work/Tollink.upgrade.exe"
cp "$scripts/chain.scenario.ini" "$work/chain.scenario.ini"
printf '[Server]\ndevice_code = 0000004711\n' >"$work/empty.scenario.ini"

# The logon chain: the Run value starts Tollink hidden; it updates Tollex,
# swaps in the delivered launcher and hands over; Tollex, hidden as well,
# runs its own update and shows its report.
case=logon_chain
serve "$work/chain.scenario.ini"
install "$work/Tollex.old.exe" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
cp "$work/Tollink.upgrade.exe" "$update/Tollink.exe_Upgrade"
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
hidden-window TfrmClient "~서버 연결  v" 20000
wait-text #111 "  [05] 업데이트 정보 요청  \"리소스\"" 10000
wait-exit 60000 0
hidden-window TfrmClient "~업데이트  v" 30000
box 60000 "## 타르니아 업데이트 ##"
expect-box-contains "프로그램 구분 : [06] vardo2.exe"
screenshot "@ART@\\\\logon_chain_tollex_report.bmp"
box-gone 10000
gone 30000
expect-run-value MorvalenUpdateService "$logon_value"
UI
check "Tollex replaced by the served copy" same "$payload/Tollex.exe" "$update/Tollex.exe"
check "delivered launcher swapped in" same "$work/Tollink.upgrade.exe" "$update/Tollink.exe"
# The launcher parks its old image; Tollex, ending after it, deletes it.
check "parked launcher gone after Tollex" test ! -e "$update/Tollink.exe_Temp"
check "upgrade file used up" test ! -e "$update/Tollink.exe_Upgrade"
check "Tollex updated the card terminal" same "$payload/vardo2.exe" "$drive/Morvalen/vardo2.exe"
check "Tollex's new version and size reported for program 0" \
  grep -q "line .x02R104[0-9]*    0 .*1\.0\.0\.1 .*$(stat -c %s "$payload/Tollex.exe")" "$artifacts/$case.received.txt"
for line in "Program Start - Tollink" "Update Process[07] - Download File Complete(00)" \
    "Tollink[02] - Rename(C:\\Morvalen\\Update\\Tollink.exe -> C:\\Morvalen\\Update\\Tollink.exe_Temp)" \
    "Tollink[03] - Rename(C:\\Morvalen\\Update\\Tollink.exe_Upgrade -> C:\\Morvalen\\Update\\Tollink.exe)" \
    "Program Start - Tollex" "Tollink[00] - Delete(C:\\Morvalen\\Update\\Tollink.exe_Temp)"; do
  check "logged: $line" has_logged "$line"
done

# The next logon after a chain whose Tollex did not get to its end: the new
# launcher deletes the parked old one; nothing to update.
case=next_logon
serve "$work/empty.scenario.ini"
cp "$tollink" "$update/Tollink.exe_Temp"
perl -pi -e "s/^SP=.*?\r/SP=$(b64 "$port")\r/" "$update/UpdateConfig.ini"
drive_here <<UI
start-run-value MorvalenUpdateService
hidden-window TfrmClient "~서버 연결  v" 20000
wait-exit 60000 0
UI
check "parked launcher deleted" test ! -e "$update/Tollink.exe_Temp"
# Tollex, started after, would delete it too: the line must come from the launcher's run.
launcher_deleted() {
  logged | awk '/Program Start - Tollink/ { mine = 1; found = 0 } /Program Start - Tollex/ { mine = 0 }
                mine && /Tollink\[00\] - Delete\(C:.Morvalen.Update.Tollink.exe_Temp\)/ { found = 1 }
                END { exit !found }'
}
check "the launcher logged the deletion" launcher_deleted

# The hand-over text, byte for byte, with a stand-in for Tollex that writes
# down how it was started: at logon, by hand, and with awkward arguments.
case=hand_over
serve "$work/empty.scenario.ini"
install "$echo_exe" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
hand_over_case() {  # hand_over_case EXPECTED_TEXT EXPECTED_ARGS UI-LINES...
  local text=$1 args=$2
  rm -f "$update/command_line.txt" "$update"/started.*
  printf '%s\n' "${@:3}" "wait-exit 60000 0" | drive_here
  check "parameters $text" test "$(handed_over)" = "$text"
  check "Tollex started once" test "$(ls "$update"/started.* | wc -l)" = 1
  check "arguments $args" test "$(tail -n +2 "$update/command_line.txt" | tr '\n' ' ')" = "$args"
}
hand_over_case '" " "1" " " " "' '[ ] [1] [ ] [ ] ' \
  "set-run-value MorvalenUpdateService \"$logon_value\"" "start-run-value MorvalenUpdateService"
hand_over_case '" " " " " " " "' '[ ] [ ] [ ] [ ] ' 'start "C:\\Morvalen\\Update\\Tollink.exe"'
hand_over_case '"say \"hi\"" "1" " " "C:\dir\\"' '[say "hi"] [1] [ ] [C:\dir\] ' \
  'start "C:\\Morvalen\\Update\\Tollink.exe" "say \"hi\"" 1 "" "C:\\dir\\"'

# The old launcher cannot be moved aside (its parking place is taken by a
# folder that cannot go): the swap is logged as failed, the delivered file
# waits for the next run, and Tollex is still started, once.
case=swap_refused
serve "$work/empty.scenario.ini"
install "$echo_exe" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
cp "$work/Tollink.upgrade.exe" "$update/Tollink.exe_Upgrade"
mkdir -p "$update/Tollink.exe_Temp/in use"
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
wait-exit 60000 0
UI
handed_over >/dev/null
check "launcher kept" same "$tollink" "$update/Tollink.exe"
check "delivered launcher kept for the next run" same "$work/Tollink.upgrade.exe" "$update/Tollink.exe_Upgrade"
check "logged the refused move" \
  has_logged "Tollink[02] - Rename Fail(C:\\Morvalen\\Update\\Tollink.exe -> C:\\Morvalen\\Update\\Tollink.exe_Temp)"
sleep 2  # a second start would show by now
check "Tollex started once" test "$(ls "$update"/started.* 2>/dev/null | wc -l)" = 1

# The service is not used: the logon start removes its own Run value and ends
# at once, without connecting and without starting Tollex.
case=service_not_used
serve "$work/empty.scenario.ini"
install "$echo_exe" "MessageOutput=1\r\nUpdateServiceUsed=2\r\n"
rm -f "$update/command_line.txt"
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
wait-exit 20000 0
expect-run-value MorvalenUpdateService -
UI
check "nothing sent to the server" test ! -s "$artifacts/$case.received.txt"
check "Tollex not started" test ! -e "$update/command_line.txt"
check "no start line" not_logged "Program Start - Tollink"

# The connection is cut in the middle of Tollex's file at logon: the launcher
# ends by itself, says why, keeps Tollex as it was and does not hand over.
case=cut_at_logon
printf '[Server]\ndevice_code = 0000004711\n[Program 0]\nupdate_id = 1000\nfile1 = C:\\Morvalen\\Update\\Tollex.exe | 0 | random:400000\n[Faults]\nR103.0 = cut-block 30000\n' \
  >"$work/cut.scenario.ini"
serve "$work/cut.scenario.ini"
install "$echo_exe" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
rm -f "$update/command_line.txt"
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
hidden-window TfrmClient "~서버 연결  v" 20000
wait-exit 60000 0
UI
sleep 2  # a start of Tollex would show by now
check "Tollex not started" test ! -e "$update/command_line.txt"
check "Tollex kept" same "$echo_exe" "$update/Tollex.exe"
check "logged why" has_logged "Connection Lost - Connection Closed Gracefully. In A Data Block"
check "logged the end" has_logged "Program Close - Forced Termination"

# At logon the launcher hands over; the server asks Tollex for the update
# log folder and stops reading once the upload has begun. Tollex gives up
# after the stall limit and ends by itself, as after a lost connection.
case=upload_stall_at_logon
printf '[Server]\ndevice_code = 0000004711\n[Program 6]\nget_code = 0001\n[Faults]\nF104 = stop-reading\n' \
  >"$work/stall.scenario.ini"
serve "$work/stall.scenario.ini"
install "$tollex" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
mkdir -p "$update/Log"
head -c 41943040 /dev/urandom >"$update/Log/earlier.log"  # more than the connection's buffers hold
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
hidden-window TfrmClient "~서버 연결  v" 20000
wait-exit 60000 0
hidden-window TfrmClient "~업데이트  v" 30000
gone 120000
UI
check "logged the stall" has_logged "Connection Lost - No Bytes Sent For 30,000 ms"
check "logged the end" has_logged "Program Close - Forced Termination"
check "the server stopped reading" grep -q "stopped reading" "$artifacts/$case.received.txt"
check "the client closed the connection" grep -q "close by the client" "$artifacts/$case.received.txt"
check "no update result sent" bash -c "! grep -q 'line .x02R104[0-9]*    6 ' '$artifacts/$case.received.txt'"
rm -f "$update/Log/earlier.log" "$update/Log.zip"

# The server cannot be reached at logon: the run gives up and ends without
# starting Tollex.
case=unreachable
hold_unreachable_port
install "$echo_exe" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n" 200
rm -f "$update/command_line.txt"
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
hidden-window TfrmClient "~서버 연결  v" 20000
wait-exit 120000 0
UI
check "Tollex not started" test ! -e "$update/command_line.txt"
check "logged the forced end" has_logged "UpdateServer Connect Fail - Start Execute"

# The settings panel: opened by the two double-clicks, a pasted port keeps its
# digits, saved values are what the support tool reads and what the next
# connection uses. Tollex is missing: nothing is started, the launcher stays
# open for inspection because its log panel is open.
case=settings_panel
serve "$work/empty.scenario.ini" 2
printf '[Server]\ndevice_code = 0000004711\n[Faults]\nR102 = delay 6000\n' >"$work/slow.scenario.ini"
serve "$work/slow.scenario.ini"
install "" "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
drive "$scripts/settings_panel.ui"
check "the tool reads the saved address" bash -c "'$wine_run' '$tool' config --launcher | tr -d '\r' | grep -qx 'Addr=127.0.0.1'"
check "the tool reads the saved port" bash -c "'$wine_run' '$tool' config --launcher | tr -d '\r' | grep -qx 'Port=$port2'"
check "the tool reads the saved time-out" bash -c "'$wine_run' '$tool' config --launcher | tr -d '\r' | grep -qx 'ConnectTimeOut=5000'"
case=settings_used
drive_here <<UI
set-run-value MorvalenUpdateService "$logon_value"
start-run-value MorvalenUpdateService
wait-exit 60000 0
UI
check "the next start asked the saved server" grep -q 'line .x02R102' "$artifacts/settings_panel.received2.txt"

keep_log
screenshots_to_png "$artifacts"
ls "$artifacts"
exit $failed
