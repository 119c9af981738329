#!/usr/bin/env bash
# Runs the Windows archive test under Wine in a fresh folder, then checks the
# archive it left with native standard readers: unzip tests it, Python's
# zipfile finds every file of the folder but the held one, byte for byte.
#   check_with_native_readers.sh <wine-run> <zip_upload_test.exe>
set -euo pipefail
export LC_ALL=C.UTF-8
wine_run=$1 test_exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MORVALEN_ZIP_FOLDER="Z:${work//\//\\}" "$wine_run" "$test_exe"

unzip -tq "$work/Log.zip"
python3 - "$work/Log.zip" "$work/Log" <<'PY'
import os, sys, zipfile
archive, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive) as z:
    assert z.testzip() is None
    names = {i.filename for i in z.infolist()}
    expected = {"결제_오류.log", "big.bin", "shared.log", "빈 폴더/", "UpdateServiceRTempFile.txt"}
    assert names == expected, f"entries {sorted(names)}"
    for name in expected - {"빈 폴더/"}:
        with open(os.path.join(folder, name), "rb") as f:
            assert z.read(name) == f.read(), name
    assert z.getinfo("결제_오류.log").flag_bits & 0x800
print("native readers: archive made under Wine is sound, held file left out")
PY
