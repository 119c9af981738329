#!/usr/bin/env bash
# Runs the UI driver scripts of this folder against the main window demo under
# Wine and keeps the screenshots as PNG files in the artifact folder.
#   run_driven.sh <wine-run> <ui_driver.exe> <tollex-view-demo.exe> <morvalen-tool.exe> <script folder> <artifact folder>
set -euo pipefail
wine_run=$1 driver=$2 demo=$3 tool=$4 scripts=$5 artifacts=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/../../../scripts/wine-prefix.sh"
source "$here/../../../scripts/lib/wine-session.sh"  # helpers only: only the settings file is set aside
mkdir -p "$artifacts"
rm -f "$artifacts"/*.bmp "$artifacts"/*.png "$artifacts"/*.log

work=$(mktemp -d)
private_xvfb_pid=
cleanup() {
  stop_own "$private_xvfb_pid"
  if [ -f "$work/UpdateConfig.ini.saved" ]; then mv -f "$work/UpdateConfig.ini.saved" "$config"; fi
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || start_private_xvfb
# The first line is the version (the SHA-256 follows).
version=$("$wine_run" "$tool" version "Z:${demo//\//\\}" | tr -d '\r' | head -n 1)

# The settings panel writes C:\Morvalen\Update\UpdateConfig.ini: keep the one there.
prefix=${WINEPREFIX:-$here/../../../build/windows/wineprefix}
config=$prefix/drive_c/Morvalen/Update/UpdateConfig.ini
mkdir -p "$(dirname "$config")"
[ -f "$config" ] && cp "$config" "$work/UpdateConfig.ini.saved"
printf '[UpdateInfo]\r\nMessageOutput=1\r\n' >"$config"

failed=0
for name in tollex_window single_instance report_box confirm_box launcher_settings hidden_start; do
  echo "== $name"
  if ! run_ui_script "$wine_run" "$driver" "$scripts/$name.ui" "$work/$name.ui" "$artifacts/$name.log" "$artifacts" \
      "s|@DEMO@|$(for_sed "$(winpath "$demo")")|g" "s|@VERSION@|$version|g"; then
    failed=1
  fi
done

if ! "$wine_run" "$tool" config --launcher | tr -d '\r' | grep -qx 'Addr=192.168.0.10' ; then
  echo "the saved address is not what the configuration load reads"; failed=1
fi
"$wine_run" "$tool" config --launcher | tr -d '\r' | grep -E '^(Addr|Port|ConnectTimeOut)='

screenshots_to_png "$artifacts"
ls "$artifacts"
exit $failed
