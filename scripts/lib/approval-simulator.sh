# Sourced by the scripts that run Windows programs against the approval-server
# simulator: finding the port it listens on and pointing the terminal at it.

# Prints the loopback port the simulator announced in its output file, waiting
# up to ten seconds for the announcement; fails (printing nothing) without one.
simulator_port() {  # <simulator output file>
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^approval-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1")
    if [ -n "$port" ]; then
      echo "$port"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Writes the terminal's settings file under drive_c so that it talks to the
# simulator on <port>; with a portal address the settings name it too.
write_terminal_settings() {  # <drive_c> <port> [portal]
  mkdir -p "$1/Morvalen/Update"
  if [ -n "${3:-}" ]; then
    printf '[TessarinInfo]\r\nvardo_Ip=127.0.0.1\r\nvardo_Port=%s\r\nvardo_Issue_code=SPED\r\nvardo_Portal=%s\r\n' \
      "$2" "$3" >"$1/Morvalen/Vardo_setting.ini"
  else
    printf '[TessarinInfo]\r\nvardo_Ip=127.0.0.1\r\nvardo_Port=%s\r\nvardo_Issue_code=SPED\r\n' "$2" \
      >"$1/Morvalen/Vardo_setting.ini"
  fi
}
