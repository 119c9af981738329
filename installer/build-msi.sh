#!/usr/bin/env bash
# Builds Morvalen.msi from the programs of one Windows build tree.
#   build-msi.sh --arch x86|x64 --version A.B.C.D --out FILE.msi \
#                --tollex EXE --tollink EXE --vardo2 EXE --actions DLL
# The build trees call it through their "msi" target (installer/CMakeLists.txt);
# the tests call it directly for a second package of a higher version.
#
# wixl (package wixl, msitools 0.101) builds the package from Morvalen.wxs;
# then msibuild completes the tables with what wixl cannot express (marked
# "wixl:" below). Every program and the action library must be of the
# package's architecture.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() { echo "usage: $0 --arch x86|x64 --version A.B.C.D --out FILE --tollex EXE --tollink EXE --vardo2 EXE --actions DLL" >&2; exit 2; }
arch= version= out= tollex= tollink= vardo2= actions=
while (($#)); do
  case $1 in
    --arch) arch=$2 ;; --version) version=$2 ;; --out) out=$2 ;; --tollex) tollex=$2 ;;
    --tollink) tollink=$2 ;; --vardo2) vardo2=$2 ;; --actions) actions=$2 ;;
    *) usage ;;
  esac
  shift 2 || usage
done
[ -n "$arch" ] && [ -n "$version" ] && [ -n "$out" ] && [ -n "$tollex" ] && [ -n "$tollink" ] &&
  [ -n "$vardo2" ] && [ -n "$actions" ] || usage
case $arch in
  x86) machine=014c win64=no bits=0 guids=3F1E6C02-5B0A-4C8D-9E41-0A7D2B6C1E ;;
  x64) machine=8664 win64=yes bits=256 guids=3F1E6C02-5B0A-4C8D-9E41-0A7D2B6C6E ;;
  *) usage ;;
esac
# The installer's own version format: each of the first three parts at most
# 255, 255 and 65535; the fourth is carried, not compared.
if ! [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || ((BASH_REMATCH[1] > 255 ||
  BASH_REMATCH[2] > 255 || BASH_REMATCH[3] > 65535 || BASH_REMATCH[4] > 65535)); then
  echo "build-msi: version '$version' is not A.B.C.D within 255.255.65535.65535" >&2
  exit 1
fi

# image_facts FILE: "MACHINE VERSION" of a Windows image: its machine field
# as 4 hex digits and the file version of its version resource (a.b.c.d, "-"
# without one). Fails for a file that is no Windows image.
image_facts() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
if data[:2] != b'MZ':
    sys.exit(1)
pe = struct.unpack_from('<I', data, 60)[0]
if data[pe:pe + 4] != b'PE\0\0':
    sys.exit(1)
machine = struct.unpack_from('<H', data, pe + 4)[0]
at = data.find(b'\xbd\x04\xef\xfe')  # VS_FIXEDFILEINFO's signature
version = '-'
if at >= 0:
    ms, ls = struct.unpack_from('<II', data, at + 8)
    version = f'{ms >> 16}.{ms & 0xffff}.{ls >> 16}.{ls & 0xffff}'
print(f'{machine:04x} {version}')
PY
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
declare -A file_versions
for pair in "TollexExe=Tollex.exe=$tollex" "TollinkExe=Tollink.exe=$tollink" "Vardo2Exe=vardo2.exe=$vardo2" \
  "-=MorvalenSetup.dll=$actions"; do
  key=${pair%%=*} rest=${pair#*=}
  name=${rest%%=*} file=${rest#*=}
  [ -f "$file" ] || { echo "build-msi: $file does not exist" >&2; exit 1; }
  read -r found file_version < <(image_facts "$file" 2>/dev/null) ||
    { echo "build-msi: $file is not a Windows program" >&2; exit 1; }
  if [ "$found" != "$machine" ]; then
    echo "build-msi: $file is for machine $found, the $arch package needs $machine" >&2
    exit 1
  fi
  [ "$key" = - ] || file_versions[$key]=$file_version
  cp "$file" "$stage/$name"
done
cp "$here/UpdateConfig.ini" "$here/Vardo_setting.ini" "$here/Morvalen.wxs" "$stage/"

# One commit gives one package, byte for byte: its files carry the commit's
# time (SOURCE_DATE_EPOCH when set), and its product and package codes are
# derived from the commit, the architecture, the version and the files.
commit=$(git -C "$here" rev-parse HEAD 2>/dev/null || echo none)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 315532800)}
touch -d "@$epoch" "$stage"/*
contents=$(cd "$stage" && sha256sum -- * | sha256sum | cut -d' ' -f1)
derived_code() {  # derived_code PURPOSE: a name-based GUID, upper case
  python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    6D2C4A1E-8B57-4F0E-9C3A-52E1B7D40A19 "$1 $commit $arch $version $contents"
}
product_code=$(derived_code product)
package_code=$(derived_code package)

msi=$stage/Morvalen.msi
# wixl orders some tables by where their strings lie in memory: without
# address randomisation, and with only names relative to the stage folder, it
# writes the same file every time.
(cd "$stage" && setarch "$(uname -m)" --addr-no-randomize wixl --arch "$arch" -D Version="$version" -D Win64="$win64" -D ComponentGuids="$guids" \
  -D ProductCode="$product_code" -D PackageCode="$package_code" -o Morvalen.msi Morvalen.wxs)

query() { msibuild "$msi" -q "$1" || { echo "build-msi: msibuild failed on: $1" >&2; exit 1; }; }
upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "UpgradeCode" { print $2 }')

# wixl: texts outside ASCII are stored empty. The database gets the Korean
# code page, then the shortcut its name and description as Tollex writes them.
printf '\r\n\r\n949\t_ForceCodepage\r\n' >"$stage/_ForceCodepage.idt"
msibuild "$msi" -i "$stage/_ForceCodepage.idt"
query "UPDATE \`Shortcut\` SET \`Name\` = 'TARNIA|타르니아 업데이트', \`Description\` = '업데이트 바로가기 자동생성' WHERE \`Shortcut\` = 'TollinkShortcut'"

# wixl: no file versions. Without them the installer takes the programs for
# unversioned files, which never replace a versioned copy already on the PC.
for key in "${!file_versions[@]}"; do
  [ "${file_versions[$key]}" = - ] || query "UPDATE \`File\` SET \`Version\` = '${file_versions[$key]}' WHERE \`File\` = '$key'"
done

# wixl: no component attributes or conditions. Default settings are installed
# only where none exist (the action found none), are never overwritten, even by
# a repair (NeverOverwrite 128), and stay at an uninstall (Permanent 16).
query "UPDATE \`Component\` SET \`Attributes\` = $((bits + 144)), \`Condition\` = 'MorvalenNewUpdateConfig' WHERE \`Component\` = 'UpdateConfigDefault'"
query "UPDATE \`Component\` SET \`Attributes\` = $((bits + 144)), \`Condition\` = 'MorvalenNewVardoSetting' WHERE \`Component\` = 'VardoSettingDefault'"
# The logon start value only where the PC's settings keep it; always removed with the package.
query "UPDATE \`Component\` SET \`Condition\` = 'MorvalenLogonStart OR REMOVE~=\"ALL\"' WHERE \`Component\` = 'LogonStart'"

# wixl: actions placed by Before/After land at the start of the sequence.
# The folder and the inspection come just before CostFinalize resolves folders
# and conditions; the server setting right after the files.
query "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 990 WHERE \`Action\` = 'SetMorvalenFolder'"
query "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 995 WHERE \`Action\` = 'InspectInstallation'"
query "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 4010, \`Condition\` = 'WriteServerSetting' WHERE \`Action\` = 'WriteServerSetting'"
# The older package is removed inside this installation's transaction, so a
# failure brings it back (WiX's "afterInstallInitialize").
query "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1510 WHERE \`Action\` = 'RemoveExistingProducts'"

# wixl: no AllowSameVersionUpgrades. The installer compares only the first
# three parts of a version, so 1.0.0.2 must replace an installed 1.0.0.1 as
# an upgrade of the same version (VersionMax included, 512 + 1 migrating
# features), or the two would stand side by side.
query "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
query "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"

# wixl: no Secure properties. The server address must reach the installation
# also when it runs elevated for a user who is not an administrator.
query "UPDATE \`Property\` SET \`Value\` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;UPDATESERVER' WHERE \`Property\` = 'SecureCustomProperties'"

# wixl: no RemoveFile. An uninstall also removes the launcher copies an update
# leaves beside it (a delivered one not yet swapped in, a parked one).
query "INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`FileName\`, \`DirProperty\`, \`InstallMode\`) VALUES ('TollinkUpgrade', 'Tollink', 'Tollink.exe_Upgrade', 'UpdateFolder', 2)"
query "INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`FileName\`, \`DirProperty\`, \`InstallMode\`) VALUES ('TollinkTemp', 'Tollink', 'Tollink.exe_Temp', 'UpdateFolder', 2)"

# wixl: the package code and the summary's times come from the moment of the
# build. The package code becomes the derived one; both times become the
# commit's (FILETIME values, rewritten where they stand in the file).
msibuild "$msi" -s "Morvalen client suite" Morvalen "$([ "$arch" = x64 ] && echo x64 || echo Intel);1033" "{$package_code}"
python3 - "$msi" "$epoch" <<'PY'
import struct, sys, time
path, epoch = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
def filetime(seconds):
    return (seconds + 11644473600) * 10000000
now, found = time.time(), []
at = data.find(b'\x40\x00\x00\x00')
while at >= 0:
    value = struct.unpack_from('<Q', data, at + 4)[0] if at + 12 <= len(data) else 0
    if abs(value - filetime(int(now))) < 86400 * 10000000:
        found.append(at)
    at = data.find(b'\x40\x00\x00\x00', at + 1)
if len(found) != 2:
    sys.exit(f'build-msi: {len(found)} summary times found, not 2')
for at in found:
    struct.pack_into('<Q', data, at + 4, filetime(epoch))
open(path, 'wb').write(data)
PY

mkdir -p "$(dirname "$out")"
mv "$msi" "$out"
