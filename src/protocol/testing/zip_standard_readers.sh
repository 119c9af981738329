#!/usr/bin/env bash
# Checks an upload archive with standard ZIP readers: unzip tests it and
# unpacks it, and the result must equal the folder it was made from (empty
# folders and Korean names included); Python's zipfile must read every entry
# with a good CRC and see the UTF-8 flag exactly on the non-ASCII names.
#   zip_standard_readers.sh <zip_sample_folder>
set -euo pipefail
# unzip writes UTF-8 names as they are only under a UTF-8 locale.
export LC_ALL=C.UTF-8
sample=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$sample" "$work" >"$work/log.txt"
archive=$work/Upload/Log.zip
folder=$work/Upload/Log

unzip -tq "$archive"
mkdir "$work/unpacked"
unzip -q "$archive" -d "$work/unpacked"
diff -r "$folder" "$work/unpacked"

python3 - "$archive" "$folder" <<'PY'
import os, sys, zipfile
archive, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    assert bad is None, f"bad CRC in {bad}"
    names = set()
    for info in z.infolist():
        names.add(info.filename)
        utf8 = bool(info.flag_bits & 0x800)
        assert utf8 == (not info.filename.isascii()), f"UTF-8 flag wrong on {info.filename}"
        assert info.is_dir() or info.compress_type in (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED)
        if not info.is_dir():
            with open(os.path.join(folder, info.filename), "rb") as f:
                assert z.read(info) == f.read(), f"content differs: {info.filename}"
expected = set()
for top, dirs, files in os.walk(folder):
    rel = os.path.relpath(top, folder)
    for d in dirs:
        expected.add(os.path.normpath(os.path.join(rel, d)) + "/")
    for f in files:
        expected.add(os.path.normpath(os.path.join(rel, f)))
assert names == expected, f"missing {expected - names}, extra {names - expected}"
for must in ("결제_오류.log", "빈 폴더/", "old/지난달/요약.txt", "UpdateServiceRTempFile.txt", "empty/"):
    assert must in names, must
print(f"python zipfile: {len(names)} entries match the folder")
PY
grep -q "Files= 2006, Folders= 5, Skipped= 0" "$work/log.txt" || { cat "$work/log.txt"; exit 1; }
