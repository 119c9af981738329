#!/usr/bin/env bash
# Creates the project's Wine prefix inside the build tree once, before any test
# starts (first starts of a new prefix race when several run at once), and sets
# up its fonts so windows look as on a Korean Windows PC:
#  - the Windows UI fonts map to a Korean font, so captions and dialogs show Hangul;
#  - Wine's own symbol font Marlett sits in the prefix's Fonts folder: the caption
#    buttons (minimise, maximise, close) and check marks are glyphs of that font,
#    and without it they are drawn with a substitute as the letters "0", "1", "r".
#  - the UI driver of the Windows tests runs on a virtual desktop of its own, so
#    windows get frames and captions without a window manager; the programs it
#    starts share that desktop.
# Each step keeps its own marker, so an older prefix gets later steps too.
#   wine-prefix.sh [--x86]   --x86: the 32-bit prefix of the 32-bit build
#                            (default build/windows-x86/wineprefix), made with
#                            the 32-bit Wine of scripts/x86-world.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${1:-}" = --x86 ]; then
  export WINEPREFIX=${WINEPREFIX:-$here/../build/windows-x86/wineprefix}
  run=$here/wine32-run
else
  export WINEPREFIX=${WINEPREFIX:-$here/../build/windows/wineprefix}
  run=$here/wine-run
fi
export WINEDEBUG=-all
wine() { "$run" "$@"; }
wineserver() { "$run" wineserver "$@"; }

if [ ! -f "$WINEPREFIX/.morvalen-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1
  key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for font in Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI' Gulim 'Malgun Gothic'; do
    wine reg add "$key" /v "$font" /t REG_SZ /d NanumGothic /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.morvalen-ready"
fi

if [ ! -f "$WINEPREFIX/.morvalen-fonts-3" ]; then
  # Wine's own fonts come with the package fonts-wine; the prefix only finds
  # them in its Fonts folder.
  marlett=
  for dir in /usr/share/wine/fonts /usr/lib/wine/fonts /usr/lib/x86_64-linux-gnu/wine/fonts; do
    if [ -f "$dir/marlett.ttf" ]; then marlett=$dir/marlett.ttf; break; fi
  done
  if [ -z "$marlett" ]; then
    echo "wine-prefix: marlett.ttf not found (package fonts-wine): caption buttons will show letters" >&2
  else
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp -f "$marlett" "$fonts/marlett.ttf"
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
      /v 'Marlett (TrueType)' /t REG_SZ /d marlett.ttf /f >/dev/null 2>&1
  fi
  # The log memo's "Courier New" is not on a Linux machine: a monospace font
  # with Hangul takes its place, as font linking gives it Hangul on a Korean PC.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'Courier New' /t REG_SZ /d 'NanumGothicCoding' /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.morvalen-fonts-3"
fi

if [ ! -f "$WINEPREFIX/.morvalen-desktop-1" ]; then
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Morvalen /t REG_SZ /d 1024x768 /f >/dev/null 2>&1
  for program in ui_driver.exe tollex-view-demo.exe; do
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop /t REG_SZ /d Morvalen /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.morvalen-desktop-1"
fi

if [ ! -f "$WINEPREFIX/.morvalen-desktop-2" ]; then
  # The update client and the managed programs it closes and starts again
  # share that desktop when started on their own.
  for program in Tollex.exe Tollink.exe vardo2.exe managed_sample.exe; do
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop /t REG_SZ /d Morvalen /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.morvalen-desktop-2"
fi

if [ ! -f "$WINEPREFIX/.morvalen-desktop-3" ]; then
  # The modal-run test checks which window is active: on a desktop of its
  # own, Wine decides activation itself, as Windows does, instead of taking
  # it from the X server's focus, which drifts when a window without a window
  # manager goes away.
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v ModalRunTest /t REG_SZ /d 800x600 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\AppDefaults\modal_run_test.exe\Explorer' /v Desktop /t REG_SZ /d ModalRunTest \
    /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.morvalen-desktop-3"
fi
