#!/usr/bin/env bash
# The ordinary day of vardo2_e2e.sh against a cipher library that writes no
# NUL behind a decrypted text (krypel_without_nul.cpp): the terminal, its
# driver and this build's Krypel.dll (as KrypelReal.dll, with its key file)
# are copied beside the stand-in, which takes the name Krypel.dll.
#   run_without_nul.sh <approval-server> <approval-bin> <stand-in-folder> <artifacts> [<wine-run>]
set -euo pipefail
server=$1 approval_bin=$(cd "$2" && pwd) bin=$(cd "$3" && pwd) artifacts=$4 wine_run=${5:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cp "$approval_bin/vardo2.exe" "$approval_bin/vardo2_driver.exe" "$approval_bin/Krypel.ini" "$bin/"
cp "$approval_bin/Krypel.dll" "$bin/KrypelReal.dll"
export WINEPREFIX=${WINEPREFIX:-$approval_bin/../wineprefix}
exec bash "$here/vardo2_e2e.sh" "$server" "$bin" "$artifacts" "${wine_run:-$here/../../../scripts/wine-run}" --ordinary-day
