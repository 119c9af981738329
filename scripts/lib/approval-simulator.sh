# Sourced by the scripts that run Windows programs against the approval-server
# simulator: finding the port it listens on (simulator_port) and pointing the
# terminal at it.
. "$(dirname "${BASH_SOURCE[0]}")/own-processes.sh"

. "$(dirname "${BASH_SOURCE[0]}")/simulator-port.sh"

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

# The prefix puts vardo2.exe on the update programs' virtual desktop, where
# Tollex finds and closes it. A run that drives the terminal on the X display
# itself (window positions, the notification area) lifts the setting in its
# own copy of the prefix.
terminal_off_virtual_desktop() {  # <wine-run>
  "$1" reg delete 'HKCU\Software\Wine\AppDefaults\vardo2.exe\Explorer' /f >/dev/null 2>&1 || true
}
