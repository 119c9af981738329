# Sourced by the scripts that start a server simulator (update or approval)
# with "--port 0" and need the port it chose.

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
