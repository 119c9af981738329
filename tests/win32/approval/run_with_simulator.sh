#!/usr/bin/env bash
# Starts the native approval server simulator on a free loopback port, runs one
# Windows test program against it under Wine and stops the simulator again.
#   run_with_simulator.sh <approval-server> <scenario> <key file> <wine-run> <test.exe>
set -euo pipefail
server=$1 scenario=$2 key_file=$3 wine_run=$4 test_exe=$5
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/scripts/lib/approval-simulator.sh"
if [ ! -x "$server" ]; then
  echo "approval server simulator not built: $server (build the native tree first)" >&2
  exit 1
fi
work=$(mktemp -d)
record=$work/record.txt
"$server" --scenario "$scenario" --key-file "$key_file" --port 0 --record "$record" >"$work/out" 2>&1 &
server_pid=$!
trap 'stop_own_and_wait "$server_pid"; rm -rf "$work"' EXIT
if ! port=$(simulator_port "$work/out"); then
  cat "$work/out" >&2
  exit 1
fi
export MORVALEN_APPROVAL_PORT=$port
export MORVALEN_APPROVAL_RECORD="Z:${record//\//\\}"
"$wine_run" "$test_exe"
