#!/usr/bin/env bash
# A Wine session of the tests stops only what it started: a program running
# from C:\Morvalen of the project's prefix (a developer's own run, say)
# keeps running while a session starts and stops programs of its own and
# ends.
#   session_isolation.sh <wine-run> <managed_sample.exe>
set -euo pipefail
wine_run=$1 sample=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
shared=${WINEPREFIX:-$root/build/windows/wineprefix}
bash "$root/scripts/wine-prefix.sh"
source "$root/scripts/lib/wine-session.sh"  # start_private_xvfb

kept_folder=$shared/drive_c/Morvalen/SessionIsolation
kept_pid= private_xvfb_pid=
cleanup() {
  if [ -n "$kept_pid" ]; then
    stop_own "$kept_pid"
    wait "$kept_pid" 2>/dev/null || true
  fi
  rm -rf "$kept_folder"
  stop_own "$private_xvfb_pid"
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || start_private_xvfb

mkdir -p "$kept_folder"
cp "$sample" "$kept_folder/managed_sample.exe"
WINEPREFIX=$shared "$wine_run" 'C:\Morvalen\SessionIsolation\managed_sample.exe' MorvalenSessionKept &
kept_pid=$!
sleep 3
own_child "$kept_pid" || { echo "FAILED: the program outside the session did not start"; exit 1; }

# A session: a program of its own is started and stopped, then the session ends.
(
  wine_session_begin "$root"
  mkdir -p "$drive/Morvalen"
  cp "$sample" "$drive/Morvalen/managed_sample.exe"
  "$wine_run" 'C:\Morvalen\managed_sample.exe' MorvalenSessionOwn &
  sleep 3
  [ -n "$(session_process_ids)" ] || { echo "FAILED: the session's program is not seen"; exit 1; }
  stop_session_programs
  [ -z "$(session_process_ids)" ] || { echo "FAILED: the session's program was not stopped"; exit 1; }
)

sleep 1
if ! own_child "$kept_pid"; then
  echo "FAILED: the session ended a program it had not started"
  exit 1
fi
echo "the program outside the session kept running"
