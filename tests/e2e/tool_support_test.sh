#!/usr/bin/env bash
# The support tool's technician commands: probe and report. Usage:
#   tool_support_test.sh native TOOL UPDATE-SERVER       (C:\ mapped to a temporary folder)
#   tool_support_test.sh wine TOOL.exe UPDATE-SERVER     (C:\ of the project's Wine prefix)
# UPDATE-SERVER is the native simulator in both modes.
set -euo pipefail
mode=$1 tool=$2 server=$3
source "$(dirname "${BASH_SOURCE[0]}")/tool_drive.sh"
pids=()
held_port_pid=
tool_cleanup() { stop_own "${pids[@]}" "${held_port_pid:-}"; }
. "$here/../../scripts/lib/simulator-port.sh"

status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; echo $?; set -e; }
b64() { printf '%s' "$1" | base64; }
settings() {  # settings HOST PORT TIMEOUT: UpdateConfig.ini naming that server
  rm -rf "$drive/Morvalen"
  mkdir -p "$drive/Morvalen/Update"
  printf '[UpdateInfo]\r\nSI=%s\r\nSP=%s\r\nST=%s\r\n' "$(b64 "$1")" "$(b64 "$2")" "$(b64 "$3")" \
    >"$drive/Morvalen/Update/UpdateConfig.ini"
}

# --- probe: connects, sends nothing ---
"$server" --port 0 --record "$work/received.txt" >"$work/server.out" 2>&1 &
pids+=($!)
port=$(simulator_port "$work/server.out")
settings 127.0.0.1 "$port" 3000
expect "probe connects" "0" "$(status_of run probe)"
expect "probe says where and how" "update server: 127.0.0.1:$port (C:\\Morvalen\\Update\\UpdateConfig.ini), time-out 3000 ms
address: 127.0.0.1" "$(head -n 2 "$work/out")"
grep -qE '^connected in [0-9]+ ms$' "$work/out" || { echo "FAIL: no connection time"; cat "$work/out"; exit 1; }
sleep 0.5
grep -q ' open' "$work/received.txt" || { echo "FAIL: the server saw no connection"; exit 1; }
expect "nothing reached the server" "" "$(grep -E ' (line|upload|unterminated) ' "$work/received.txt" || true)"
[ ! -e "$drive/Morvalen/Update/Log" ] || { echo "FAIL: the probe wrote a log"; exit 1; }

# --- probe: the failures, with Tollex's texts ---
server_port=$port  # the simulator's, used again below
hold_unreachable_port
settings 127.0.0.1 "$port" 3000
expect "refused: exit 1" "1" "$(status_of run probe)"
expect "refused: Tollex's text" "error: EIdSocketError, Socket Error # 10061 Connection refused." "$(tail -n 1 "$work/out")"
port=$server_port

settings morvalen-probe.invalid 64211 3000
expect "name not resolved: exit 1" "1" "$(status_of run probe)"
expect "name not resolved: texts" "address: not resolved
error: EIdSocketError, Socket Error # 11001 Host not found." "$(sed -n '2p;$p' "$work/out")"

python3 "$here/full_listener.py" >"$work/listener.out" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/listener.out" ] && break; sleep 0.1; done
settings 127.0.0.1 "$(cat "$work/listener.out")" 700
expect "no answer: exit 1" "1" "$(status_of run probe)"
expect "no answer: Tollex's text" "error: EIdSocketError, Socket Error # 10060 Connection timed out." "$(tail -n 1 "$work/out")"
waited=$(sed -n 's/^not connected after \([0-9]*\) ms$/\1/p' "$work/out")
[ -n "$waited" ] && [ "$waited" -ge 690 ] || { echo "FAIL: gave up before the time-out"; cat "$work/out"; exit 1; }

rm -rf "$drive/Morvalen"
expect "settings missing: exit 1" "1" "$(status_of run probe)"
grep -q 'UpdateConfig.ini is missing' "$work/err" || { echo "FAIL: no message"; cat "$work/err"; exit 1; }
mkdir -p "$drive/Morvalen/Update/UpdateConfig.ini"
expect "settings unreadable: exit 1" "1" "$(status_of run probe)"
grep -q 'is a folder, not a settings file' "$work/err" || { echo "FAIL: no message"; cat "$work/err"; exit 1; }

# --- probe --approval: the terminal's settings ---
rm -rf "$drive/Morvalen"
mkdir -p "$drive/Morvalen"
printf '[TessarinInfo]\r\nvardo_Ip=127.0.0.1\r\nvardo_Port=%s\r\n' "$port" >"$drive/Morvalen/Vardo_setting.ini"
expect "approval server connects" "0" "$(status_of run probe --approval)"
expect "approval server: where" "approval server: 127.0.0.1:$port (C:\\Morvalen\\Vardo_setting.ini), time-out 3000 ms" \
  "$(head -n 1 "$work/out")"
expect "probe: wrong arguments" "2" "$(status_of run probe --approvals)"

# --- report: the installation's logs, and copied ones ---
today=$(date +%Y%m%d)
rm -rf "$drive/Morvalen"
mkdir -p "$drive/Morvalen/Update/Log/Tollex" "$drive/Morvalen/Log"
stx=$'\x02' etx=$'\x03'
r104="${stx}R10412345678900000004711    6             1.0.0.1CW141        1001        01012208112345             1.0.0.2$(printf '%83s' '')${etx}"
r104=${r104:0:149}$etx
{
  printf '\r\n\r\n## Tollex Start %s\r\n' "$(printf '=%.0s' $(seq 104))"
  printf '[ 08:00:00.000 ] [ L1 ] [ 1     ] [ ## ] [ Update Process[05] - Request Update Infomation(06) ] \r\n'
  printf '[ 08:00:01.000 ] [ 0          ] [ L2 ] [ 1     ] [ ## ] [ Send(150): %s ] \r\n' "$r104"
  printf '[ 08:00:02.000 ] [ 0          ] [ L2 ] [ 1     ] [ ## ] [ Recv(206): %sA301 ] \r\n' "$stx"
  printf '\r\n\r\n## Tollink Start %s\r\n' "$(printf '=%.0s' $(seq 104))"
  printf '[ 09:00:00.000 ] [ E1 ] [ -1    ] [ ## ] [ Exception Error - EIdSocketError, Socket Error # 10061 Connection refused. ] \r\n'
  printf '[ 09:00:0'
} >"$drive/Morvalen/Update/Log/Tollex/Tollex_$today.log"
expect "report: exit 0" "0" "$(status_of run report)"
expect "report: runs" "Update runs: 2 (1 updated, 0 nothing to do, 1 failed, 0 unfinished)
08:00:00  08:00:02  0:02     Tollex            updated        [06 바르도] updated 1.0.0.1 -> 1.0.0.2
09:00:00  09:00:00  0:00     Tollink           failed         Exception Error - EIdSocketError, Socket Error # 10061 Connection refused.
1 unreadable lines" "$(sed -n -e 's/^Update runs [0-9-]* to [0-9-]*: /Update runs: /p' -e 's/^[0-9-]\{10\}  //p' -e 's/^ *\([0-9]* unreadable lines\)$/\1/p' "$work/out")"

mkdir -p "$work/copy/sub"
cp "$drive/Morvalen/Update/Log/Tollex/Tollex_$today.log" "$work/copy/sub/"
rm -rf "$drive/Morvalen"
expect "report of copied logs: exit 0" "0" \
  "$(status_of run report --log-root "$(local_path "$work/copy")" --days 2 --html "$(local_path "$work/page.html")")"
grep -q '^Update runs .*: 2 (1 updated' "$work/out" || { echo "FAIL: copied logs not read"; cat "$work/out"; exit 1; }
grep -q '<h1>Update runs and card terminal days</h1>' "$work/page.html" || { echo "FAIL: no page"; exit 1; }
expect "report: no such folder" "1" "$(status_of run report --log-root "$(local_path "$work/none")")"
expect "report: page not writable" "1" "$(status_of run report --html "$(local_path "$work/none/page.html")")"
expect "report: wrong arguments" "2 2 2" \
  "$(status_of run report --days 0) $(status_of run report --days) $(status_of run report --html a.html extra)"
expect "both commands in the help" "2" "$(run --help | grep -cE '^  (probe|report) ')"
