# Sourced by scripts/wine-run and scripts/wine32-run: starts one Windows
# program under Wine and keeps what Wine said about its start.
#
# The program's standard error goes to a file and is passed on when the
# program ends. Wine's own messages (a failed start, a server that went away)
# come on that stream, and the programs Wine starts for itself (services,
# devices, the desktop) inherit it: were it a pipe, they would hold the
# caller's pipe open after the program ended.
#
#   MORVALEN_WINE_JOURNAL=FILE     every start that ended with a non-zero status
#                                  is written there: time, prefix, program,
#                                  status, seconds taken and Wine's own lines.
#   MORVALEN_WINE_RERUN_EMPTY=DIR  for programs that always print something
#                                  as they start (test programs, the support
#                                  tool, the UI drivers): a start that ended
#                                  with a non-zero status and wrote nothing at
#                                  all never ran the program, so it is made
#                                  once more, with Wine's error, process and
#                                  library channels traced into a file in DIR,
#                                  and a line on standard error says so. The
#                                  second start's output and status stand.

. "$(dirname "${BASH_SOURCE[0]}")/own-processes.sh"

# Wine's own lines among a program's error output.
wine_own_lines() {
  grep -aE '^(wine|wineserver|preloader)[: ]|wine client error|^[0-9a-f]{4}:(err|fixme):' "$1" 2>/dev/null | head -n 20 || true
}

# wine_start COMMAND...: runs the command (a Wine loader and its arguments)
# and ends this process with the command's exit status. A TERM, INT or HUP
# sent to this process goes on to the program. The journal and the messages
# name the start as $wine_start_shown when the caller sets it (a loader whose
# own arguments say little), else as the command.
wine_start() {
  local errors output status started took
  errors=$(mktemp)
  output=
  [ -n "${MORVALEN_WINE_RERUN_EMPTY:-}" ] && output=$(mktemp)
  started=$EPOCHREALTIME
  wine_start_once "$errors" "$output" "$@"
  status=$wine_status
  took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  if [ "$status" != 0 ] && [ -n "${MORVALEN_WINE_JOURNAL:-}" ]; then
    wine_journal "$status" "$took" "$errors" "${wine_start_shown:-$*}"
  fi
  if [ -n "$output" ] && [ "$status" != 0 ] && [ ! -s "$output" ] && [ ! -s "$errors" ]; then
    wine_rerun_traced "$status" "$errors" "$output" "$@"
    status=$wine_status
  fi
  [ -n "$output" ] && cat "$output"
  cat "$errors" >&2
  rm -f "$errors" "$output"
  exit "$status"
}

# wine_start_once ERRORS OUTPUT COMMAND...: one start; its status in
# wine_status. OUTPUT empty: standard output stays the caller's.
wine_start_once() {
  local errors=$1 output=$2 child
  shift 2
  # Started in the background so that a signal to this process reaches the
  # program; its standard input stays the caller's (a background command's
  # would be /dev/null).
  if [ -n "$output" ]; then
    "$@" <&0 >"$output" 2>"$errors" &
  else
    "$@" <&0 2>"$errors" &
  fi
  child=$!
  trap 'stop_own -TERM $child' TERM
  trap 'stop_own -INT $child' INT
  trap 'stop_own -HUP $child' HUP
  # wait returns early when a trapped signal arrives: wait again until the
  # program has ended.
  wine_status=
  while [ -z "$wine_status" ]; do
    set +e
    wait "$child"
    wine_status=$?
    set -e
    own_child "$child" && wine_status=
  done
  trap - TERM INT HUP
}

wine_journal() {  # STATUS SECONDS ERRORS COMMAND-LINE
  {
    printf '%s prefix=%s status=%s seconds=%s: %s\n' "$(date '+%F %T.%3N')" "$WINEPREFIX" "$1" "$2" "$4"
    wine_own_lines "$3" | sed 's/^/    /'
  } >>"$MORVALEN_WINE_JOURNAL" 2>/dev/null || true
}

# wine_rerun_traced STATUS ERRORS OUTPUT COMMAND...: the second start, traced.
wine_rerun_traced() {
  local first=$1 errors=$2 output=$3 trace
  shift 3
  mkdir -p "$MORVALEN_WINE_RERUN_EMPTY"
  trace=$(mktemp "$MORVALEN_WINE_RERUN_EMPTY/empty-start-XXXXXX.log")
  echo "wine-run: ${wine_start_shown:-$*} ended with status $first and wrote nothing: Wine did not run the program. Starting it once more (safe: nothing of it ran); Wine's trace of that start is in $trace" >&2
  [ -n "${MORVALEN_WINE_JOURNAL:-}" ] && echo "    empty start; started again, trace in $trace" >>"$MORVALEN_WINE_JOURNAL"
  WINEDEBUG=err+all,+process,+loaddll wine_start_once "$trace" "$output" "$@"
  # The program's own error output, without the trace's lines.
  grep -avE '^[0-9a-f]{4}:(trace|err|warn|fixme):' "$trace" >"$errors" || true
}
