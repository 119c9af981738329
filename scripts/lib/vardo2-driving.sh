# Sourced by the scripts that drive vardo2.exe under Wine from outside with
# vardo2_driver.exe against the approval-server simulator: the end-to-end run
# and the run command's demonstration. The sourcing script sets first:
#   wine_run  scripts/wine-run          bin     folder of vardo2.exe, Krypel.dll,
#   server    the simulator program             Krypel.ini and vardo2_driver.exe
#   work      a scratch folder          shots   where screenshots go
#   receipt   the receipt bitmap (a Linux path)
#   pids      an array whose processes the script stops at its end
# Every wait is bounded; nothing here waits for a person.

. "$(dirname "${BASH_SOURCE[0]}")/approval-simulator.sh"
. "$(dirname "${BASH_SOURCE[0]}")/private-display.sh"

drv() { "$wine_run" "$bin/vardo2_driver.exe" "$@" | tr -d '\r'; }

# shot NAME CLASS: the window of CLASS (the whole screen when there is none)
# as $shots/NAME.png.
shot() {
  local name=$1 cls=$2 geometry
  sleep 0.4
  geometry=$(drv rect "$cls" || true)
  import -display "$DISPLAY" -window root "$work/screen.png"
  if [ -n "$geometry" ]; then
    convert "$work/screen.png" -crop "$geometry" +repage "$shots/$name.png"
  else
    cp "$work/screen.png" "$shots/$name.png"
  fi
}

# answer_message [MS] [SHOT]: waits at most MS (10000) for a message box,
# prints its title and text, optionally saves it as SHOT, and presses OK.
# Fails when none came.
answer_message() {
  local got
  got=$(drv message "${1:-10000}") || return 1
  printf '%s\n' "$got"
  [ -n "${2:-}" ] && shot "$2" "#32770"
  drv answer || return 1
  sleep 0.3
}

# start_server SCENARIO: the simulator on a free port; sets server_pid, port
# and record (the file of what it received).
start_server() {
  record=$work/record-$RANDOM.txt
  "$server" --scenario "$1" --key-file "$bin/Krypel.ini" --port 0 --record "$record" >"$work/server.out" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  port=$(simulator_port "$work/server.out") || { cat "$work/server.out" >&2; return 1; }
}
stop_server() { stop_own_and_wait "$server_pid"; }

# start_terminal: vardo2.exe with its receipts going to $receipt; sets
# terminal_pid. Fails when the login window does not open within 20 s.
start_terminal() {
  VARDO2_RECEIPT_BITMAP="Z:${receipt//\//\\}" "$wine_run" "$bin/vardo2.exe" >/dev/null 2>&1 &
  terminal_pid=$!
  pids+=("$terminal_pid")
  drv wait vardo2.Login 20000
}

# end_terminal: closes the main window and waits at most 10 s for the program
# to end; one that stays (a message box still open) is stopped.
end_terminal() {
  drv close '바르도#' >/dev/null 2>&1 || true
  for _ in $(seq 20); do
    own_child "$terminal_pid" || break
    sleep 0.5
  done
  stop_own "$terminal_pid"
  wait "$terminal_pid" 2>/dev/null || true
}

login() {  # AUTH
  drv set vardo2.Login 101 1234567890
  drv set vardo2.Login 102 "$1"
  drv click vardo2.Login 103
}

# swipe KEYS [SHOT]: opens the card reader and types KEYS into it; fails when
# the reader does not open or does not close again.
swipe() {
  drv click '바르도#' 204
  drv wait vardo2.CardReader 5000 || return 1
  [ -n "${2:-}" ] && shot "$2" vardo2.CardReader
  drv keys vardo2.CardReader 301 "$1"
  drv gone vardo2.CardReader 10000
}

results() { drv lines '바르도#' 219; }
pending_notice() { drv text '바르도#' 224; }

# The simulator's record lines of message type TYPE.
recorded() { grep -a "^.\{4\}$1" "$record" 2>/dev/null || true; }
# wait_recorded TYPE COUNT: waits at most 30 s until COUNT such lines are in.
wait_recorded() {
  for _ in $(seq 60); do
    [ "$(recorded "$1" | wc -l)" -ge "$2" ] && return 0
    sleep 0.5
  done
  return 1
}
