# Sourced by every script that starts processes of its own and stops them.
#
# A process id names a process only while that process exists: once the shell
# has collected an ended child, the kernel hands the number to some later new
# process. On a busy machine that takes minutes, not days: the numbers here
# run to 32768, and a test run starts tens of thousands of processes. A plain
# `kill $pid` of a child that ended earlier (a simulator stopped in the middle
# of a test, a terminal that closed by itself) then hits whatever program has
# the number now: another test's Windows program, which ends without a trace,
# or a Wine server, whose programs lose it in the middle of their work.
#
# So a script stops only what is still its own child.

# own_child PID: true while PID is a running child of this script.
own_child() {
  local stat parent
  [ -n "${1:-}" ] || return 1
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # "PID (NAME) STATE PARENT ...": the name may hold blanks and brackets.
  stat=${stat##*) }
  set -- $stat
  [ "$1" != Z ] || return 1
  parent=$2
  [ "$parent" = "$$" ] || [ "$parent" = "${BASHPID:-$$}" ]
}

# stop_own [-SIGNAL] PID...: sends SIGNAL (TERM) to each PID that is still a
# child of this script; numbers that are empty or no longer its children are
# passed over.
stop_own() {
  local signal=-TERM pid
  case ${1:-} in -*) signal=$1; shift ;; esac
  for pid in "$@"; do
    if own_child "$pid"; then kill "$signal" "$pid" 2>/dev/null || true; fi
  done
  return 0
}

# stop_own_and_wait PID...: stop_own, then waits for each of them to end.
stop_own_and_wait() {
  local pid
  stop_own "$@"
  for pid in "$@"; do [ -z "$pid" ] || wait "$pid" 2>/dev/null || true; done
  return 0
}
