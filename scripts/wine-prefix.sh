#!/usr/bin/env bash
# Creates the project's Wine prefix inside the build tree once, before any test
# starts (first starts of a new prefix race when several run at once), and maps
# the Windows UI fonts to a Korean font so captions and dialogs show Hangul.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../build/windows/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ko_KR.UTF-8
if [ -f "$WINEPREFIX/.morvalen-ready" ]; then
  exit 0
fi
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for font in Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI' Gulim 'Malgun Gothic'; do
  /usr/lib/wine/wine64 reg add "$key" /v "$font" /t REG_SZ /d NanumGothic /f >/dev/null 2>&1
done
/usr/lib/wine/wineserver -w
touch "$WINEPREFIX/.morvalen-ready"
