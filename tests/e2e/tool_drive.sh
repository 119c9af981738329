# Sourced by the support-tool checks. Given mode ("native" or "wine") and tool,
# it provides:
#   drive          the host folder that is C:\ for the tool
#   run ARGS...    runs the tool (Wine's CR LF turned into LF)
#   local_path P   the tool's name for host path P
#   expect NAME EXPECTED ACTUAL   fails the check with a diff when they differ
# Under Wine the prefix's own C:\Morvalen is kept aside and put back at exit.
# A script that starts processes of its own defines tool_cleanup to stop them;
# it runs first at exit.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)

if [ "$mode" = native ]; then
  drive=$work/drive
  mkdir -p "$drive"
  trap 'declare -F tool_cleanup >/dev/null && tool_cleanup; rm -rf "$work"' EXIT
  run() { "$tool" --root "$drive" "$@"; }
  local_path() { echo "$1"; }
else
  prefix=${WINEPREFIX:-$here/../../build/windows/wineprefix}
  drive=$prefix/drive_c
  [ -d "$drive/Morvalen" ] && mv "$drive/Morvalen" "$work/"
  trap 'declare -F tool_cleanup >/dev/null && tool_cleanup; rm -rf "$drive/Morvalen"; [ -d "$work/Morvalen" ] && mv "$work/Morvalen" "$drive/"; rm -rf "$work"' EXIT
  # The tool always prints: a start that printed nothing is made again, traced.
  run() { MORVALEN_WINE_RERUN_EMPTY=$(dirname "$tool")/wine-diagnostics "$here/../../scripts/wine-run" "$tool" "$@" | tr -d '\r'; }
  local_path() { echo "Z:$1"; }
fi

expect() {
  local name=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $name"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
  fi
  echo "ok: $name"
}
