# Sourced by the Wine scripts that run Tollex.exe against the update-server
# simulator, after wine_session_begin (scripts/lib/wine-session.sh). Given
# $wine_run, $tollex, $sample, $server, $scripts (this folder) and $artifacts,
# it provides:
#   start_server SCENARIO   a simulator of its own on a free port, in $port ($case names its record)
#   install EXTRA [TIMEOUT] a fresh installation under C:\Morvalen: Tollex, the card terminal as
#                           the managed sample, its settings; EXTRA goes into [UpdateInfo]
#   run_unattended [ARG..]  the installed Tollex with nobody to answer, given two minutes to end;
#                           exit code in $code
#   logged                  the installation's update log as UTF-8 without CRs
#   has_logged / not_logged TEXT   whether that log holds TEXT
#   keep_log                the last installation's log, kept in the artifacts as $case.program.log
#   check DESCRIPTION CMD.. runs CMD; when it fails, says so and sets $failed to 1
#   $payload                the new build of the card terminal that the scenario delivers
server_pid=
session_cleanup() { stop_own "$server_pid"; }

start_server() {
  stop_own_and_wait "$server_pid"
  rm -rf "$artifacts/$case.uploads"
  "$server" --port 0 --scenario "$1" --record "$artifacts/$case.received.txt" --uploads "$artifacts/$case.uploads" \
    >"$work/server.out" 2>&1 &
  server_pid=$!
  port=$(simulator_port "$work/server.out") || { cat "$work/server.out"; return 1; }
}

install() {
  stop_session_programs
  keep_log
  installed_for=$case
  rm -rf "$drive/Morvalen"
  mkdir -p "$drive/Morvalen/Update"
  cp "$tollex" "$drive/Morvalen/Update/Tollex.exe"
  cp "$sample" "$drive/Morvalen/vardo2.exe"
  printf 'old library\r\n' >"$drive/Morvalen/old.dll"
  printf '[Server]\r\nPort=9000\r\n' >"$drive/Morvalen/Vardo_setting.ini"
  printf '[UpdateInfo]\r\nUpdateCode=1234567890\r\nBusinessNo=2208112345\r\nDeviceCode=0000004711\r\nSI=%s\r\nSP=%s\r\nST=%s\r\nReExecute=1\r\nInitialUpdate=1\r\nInitialScript=1\r\n%b[UpdateSwitch]\r\nCode=4\r\n[UpdateList]\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n[Log]\r\nLogWriteFlag=5\r\n' \
    "$(b64 127.0.0.1)" "$(b64 "$port")" "$(b64 "${2:-3000}")" "$1" >"$drive/Morvalen/Update/UpdateConfig.ini"
}

run_unattended() {
  set +e
  timeout 120 "$wine_run" "$drive/Morvalen/Update/Tollex.exe" "$@"
  code=$?
  set -e
}

failed=0
check() {
  if ! "${@:2}"; then echo "FAILED: $case: $1"; failed=1; fi
}

logged() { iconv -f CP949 -t UTF-8 "$drive"/Morvalen/Update/Log/Tollex/*.log | tr -d '\r'; }
# Not grep -q: its early exit would fail the pipe under pipefail.
has_logged() { logged | grep -F -- "$1" >/dev/null; }
not_logged() { ! has_logged "$1"; }
keep_log() { [ -n "${installed_for:-}" ] && logged >"$artifacts/$installed_for.program.log" 2>/dev/null || true; }

payload=$work/payload
mkdir -p "$payload"
cp "$sample" "$payload/vardo2.exe"
printf 'new build' >>"$payload/vardo2.exe"
cp "$scripts/update.scenario.ini" "$work/update.scenario.ini"
