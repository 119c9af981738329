# Sourced by the scripts that run the update programs under Wine with an
# installation of their own under C:\Morvalen of the project's prefix.

. "$(dirname "${BASH_SOURCE[0]}")/simulator-port.sh"

# wine_session_begin ROOT [--x86]: the prefix (the 32-bit one with --x86) is
# ready, $WINEPREFIX and $drive are set, $work is a scratch folder, the
# installation under C:\Morvalen is moved aside, and without a display a
# private Xvfb serves. At exit everything is
# undone: the script's own session_cleanup first (when it defines one), then
# Wine stopped, the installation put back, the scratch folder removed.
wine_session_begin() {
  local root=$1
  bash "$root/scripts/wine-prefix.sh" "${@:2}"
  export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix}
  drive=$WINEPREFIX/drive_c
  work=$(mktemp -d)
  session_xvfb_pid=
  trap wine_session_end EXIT
  if [ -d "$drive/Morvalen" ]; then mv "$drive/Morvalen" "$work/Morvalen.saved"; fi
  [ -n "${DISPLAY:-}" ] || start_private_xvfb
}

start_private_xvfb() {
  local display=:$((500 + RANDOM % 200))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  session_xvfb_pid=$!
  export DISPLAY=$display
  sleep 1
}

# Ends the programs started from the installation under C:\Morvalen of this
# session's prefix, and only those: programs of other prefixes (another
# checkout's tests) and other Wine programs of this prefix keep running.
installation_program_ids() {
  local pid
  for pid in $(pgrep -f -- '^C:\\Morvalen\\' 2>/dev/null); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0  # another prefix's program, last in the list, is no failure of the search
}
stop_installation_programs() {
  local pids
  pids=$(installation_program_ids)
  [ -n "$pids" ] || return 0
  kill $pids 2>/dev/null || true
  for _ in $(seq 50); do
    pids=$(installation_program_ids)
    [ -n "$pids" ] || return 0
    sleep 0.1
  done
  kill -9 $pids 2>/dev/null || true
}

wine_session_end() {
  if declare -F session_cleanup >/dev/null; then session_cleanup || true; fi
  stop_installation_programs
  if [ -n "${session_xvfb_pid:-}" ]; then kill "$session_xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$drive/Morvalen"
  if [ -d "$work/Morvalen.saved" ]; then mv "$work/Morvalen.saved" "$drive/Morvalen"; fi
  rm -rf "$work"
}

# A Linux path as the Windows path Z:\..., with every backslash doubled for
# a quoted argument of a UI driver script.
winpath() { local p; p=$(windows_path "$1"); echo "${p//\\/\\\\}"; }
# A Linux path as the Windows path Z:\..., for a command line.
windows_path() { echo "Z:${1//\//\\}"; }
# run_ui_script WINE_RUN DRIVER TEMPLATE SCRIPT LOG SCREENSHOTS [SED-EXPRESSION...]:
# the UI driver script TEMPLATE with @ART@ naming the screenshot folder (and
# the further sed expressions applied) is written to SCRIPT and run; the
# driver's transcript goes to LOG. Returns the driver's exit status.
run_ui_script() {
  local wine_run=$1 driver=$2 template=$3 script=$4 log=$5 shots=$6 expression
  shift 6
  local edits=(-e "s|@ART@|$(for_sed "$(winpath "$shots")")|g")
  for expression in "$@"; do edits+=(-e "$expression"); done
  sed "${edits[@]}" "$template" >"$script"
  "$wine_run" "$driver" "$(windows_path "$script")" --log "$(windows_path "$log")"
}
# The UI driver's BMP screenshots in FOLDER, turned into PNG files.
screenshots_to_png() {
  local shot
  for shot in "$1"/*.bmp; do
    [ -f "$shot" ] || continue
    convert "$shot" "${shot%.bmp}.png" && rm -f "$shot"
  done
}
# Text made safe for the replacement side of sed's s|...|...|.
for_sed() { printf '%s' "$1" | sed 's/[\\&|]/\\&/g'; }
# The settings' encoded form of a server address, port or time-out.
b64() { printf '%s' "$1" | base64; }
