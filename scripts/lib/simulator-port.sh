# Sourced by the scripts that start a server simulator (update or approval)
# with "--port 0" and need the port it chose, or need a port that refuses.
. "$(dirname "${BASH_SOURCE[0]}")/own-processes.sh"

# Prints the loopback port the simulator announced in its output file
# ("... listening on 127.0.0.1:PORT"), waiting up to ten seconds; fails
# (printing nothing) without one.
simulator_port() {  # <simulator output file>
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1")
    if [ -n "$port" ]; then
      echo "$port"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# hold_unreachable_port: $port becomes a loopback port that refuses every
# connection: bound and never listened on, held by a small process (its id in
# $held_port_pid, for the caller to end; $work is a scratch folder), so that
# no server started meanwhile (by a parallel test) can take it, as it could
# take a port merely found free.
hold_unreachable_port() {
  stop_own "${held_port_pid:-}"
  python3 -c 'import signal, socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0))
print("held 127.0.0.1:%d" % s.getsockname()[1], flush=True); signal.pause()' >"$work/holder.out" &
  held_port_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/^held 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/holder.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "no port held" >&2
  return 1
}
