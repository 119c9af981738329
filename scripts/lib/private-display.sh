# Sourced by the scripts that need a display of their own when none is set:
# an Xvfb on a display number the X server finds free itself, so that two runs
# on one machine never meet on one display.
. "$(dirname "${BASH_SOURCE[0]}")/own-processes.sh"

# start_private_xvfb: starts it, exports DISPLAY and sets private_xvfb_pid
# (the caller stops it). Fails when no display is up within 10 s.
start_private_xvfb() {
  local numbers number=
  numbers=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numbers" >/dev/null 2>&1 &
  private_xvfb_pid=$!
  for _ in $(seq 100); do
    # The server writes its number and a line break once it takes connections.
    [ "$(wc -l <"$numbers")" -ge 1 ] && { number=$(head -n1 "$numbers"); break; }
    own_child "$private_xvfb_pid" || break
    sleep 0.1
  done
  rm -f "$numbers"
  if [ -z "$number" ]; then
    echo "no private display: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=:$number
}
