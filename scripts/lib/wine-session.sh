# Sourced by the scripts that run the update programs under Wine with an
# installation of their own under C:\Morvalen.

. "$(dirname "${BASH_SOURCE[0]}")/simulator-port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/private-display.sh"

# wine_session_begin ROOT [--x86]: a Wine prefix of this session's own, copied
# from the project's prepared prefix (the 32-bit one with --x86), is
# $WINEPREFIX, with $drive its C:\; $work is a scratch folder; without a
# display a private Xvfb serves. Everything the session starts under Wine runs
# in that prefix, and everything running in that prefix was started by the
# session (its programs and the Wine services started for them), so the
# prefix's wineserver can end it all without touching a program of another
# prefix (another test, another checkout, a developer's own run):
# stop_session_programs does that between cases, and at exit, after the
# script's own session_cleanup (when it defines one). The prefix and the
# scratch folder are removed then.
wine_session_begin() {
  local root=$1 shared
  if [ "${2:-}" = --x86 ]; then
    shared=${WINEPREFIX:-$root/build/windows-x86/wineprefix}
    session_wine_run=$root/scripts/wine32-run
  else
    shared=${WINEPREFIX:-$root/build/windows/wineprefix}
    session_wine_run=$root/scripts/wine-run
  fi
  WINEPREFIX=$shared bash "$root/scripts/wine-prefix.sh" "${@:2}"
  work=$(mktemp -d)
  private_xvfb_pid= held_port_pid=
  trap wine_session_end EXIT
  export WINEPREFIX=$work/prefix
  cp -a --reflink=auto "$shared" "$WINEPREFIX"
  drive=$WINEPREFIX/drive_c
  rm -rf "$drive/Morvalen"
  [ -n "${DISPLAY:-}" ] || start_private_xvfb
}

# kept_prefix_begin OUT SHARED: a run that keeps what it did, to look at
# afterwards, in a prefix of its own: OUT (its output folder) is made afresh
# with OUT/prefix copied from the prepared prefix SHARED, and that copy is
# $WINEPREFIX, without the C:\Morvalen that tests left in SHARED: the run
# lays out its own. A copy left by the previous run has its Wine ended first.
kept_prefix_begin() {
  local out=$1 shared=$2
  if [ -d "$out/prefix" ]; then WINEPREFIX=$out/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; fi
  rm -rf "$out"
  mkdir -p "$out"
  cp -a --reflink=auto "$shared" "$out/prefix"
  rm -rf "$out/prefix/drive_c/Morvalen"
  export WINEPREFIX=$out/prefix
}

# The processes running in this session's prefix, known by their WINEPREFIX,
# a folder of this session alone.
session_process_ids() {
  local pid
  for pid in /proc/[0-9]*; do
    pid=${pid#/proc/}
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0  # another prefix's program, last in the list, is no failure of the search
}
# Ends everything the session started under Wine: its prefix's server ends
# every process of the prefix and waits for them.
stop_session_programs() {
  "$session_wine_run" wineserver -k 2>/dev/null || true
  "$session_wine_run" wineserver -w 2>/dev/null || true
}

wine_session_end() {
  if declare -F session_cleanup >/dev/null; then session_cleanup || true; fi
  if [ "${WINEPREFIX:-}" = "$work/prefix" ]; then stop_session_programs; fi
  stop_own "${held_port_pid:-}" "${private_xvfb_pid:-}"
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
  # A script that could not be made is a failure, not an empty script that passes.
  if ! sed "${edits[@]}" "$template" >"$script"; then
    echo "run_ui_script: could not make $script from $template" >&2
    return 1
  fi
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
