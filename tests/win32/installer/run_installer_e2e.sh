#!/usr/bin/env bash
# Morvalen.msi under Wine, silently as a technician or a deployment tool runs
# it: an install, the installed Tollex.exe updating against the update-server
# simulator, an upgrade by a newer package, an uninstall and a second install
# over the settings that stayed. The cases build on each other, in one Wine
# prefix of their own, fresh for every run: a copy of the build tree's prefix
# as scripts/wine-prefix.sh made it (made here when there is none), taken
# before any package was installed into it; the tree's prefix and its
# C:\Morvalen are not touched. The user's desktop is a folder inside it.
#   run_installer_e2e.sh <Morvalen.msi> <build-msi.sh> <Tollex.exe> <Tollink.exe> <vardo2.exe>
#                        <MorvalenSetup.dll> <link_fields.exe> <update-server> <script folder> <work folder>
#                        <wine-run> <x64|x86> <signing certificate>
# <wine-run> is scripts/wine-run for the 64-bit build, scripts/wine32-run for
# the 32-bit one (whose prefix the 32-bit Wine makes).
set -euo pipefail
msi=$1 build_msi=$2 tollex=$3 tollink=$4 vardo2=$5 actions=$6 link_fields=$7 server=$8 scripts=$9
out=$(realpath -m "${10}") wine_run=${11} arch=${12} signing_certificate=${13}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
artifacts=$out/artifacts
rm -rf "$out/prefix" "$artifacts"
mkdir -p "$artifacts"
tree_prefix=$(dirname "$(dirname "$msi")")/wineprefix
# The session works in a copy of the tree's prefix: making a prefix takes a
# minute under the emulated 32-bit Wine, a copy seconds. Not one into which a
# package was installed by hand: then a new prefix of its own is made.
if [ -f "$tree_prefix/.morvalen-ready" ] && ! grep -q '^"DisplayName"="Morvalen"' "$tree_prefix/system.reg"; then
  export WINEPREFIX=$tree_prefix
else
  export WINEPREFIX=$out/prefix
fi
server_pid=
session_cleanup() { stop_own "$server_pid"; }
source "$root/scripts/lib/wine-session.sh"
wine_session_begin "$root" $([ "$arch" = x86 ] && echo --x86)
rm -rf "$out/prefix" "$drive/users/Public/Desktop/"*.lnk

# Nothing of this prefix reaches the Linux desktop or the home folder: no
# menu entries for the links, and the user's desktop is a folder of the prefix.
"$wine_run" reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null 2>&1
user_desktop=$drive/users/$(id -un)/Desktop
if [ -L "$user_desktop" ]; then rm "$user_desktop" && mkdir "$user_desktop"; fi
run_value_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
"$wine_run" reg delete "$run_value_key" /v MorvalenUpdateService /f >/dev/null 2>&1 || true
"$wine_run" wineserver -w

public_link=$drive/users/Public/Desktop/타르니아\ 업데이트.lnk
config=$drive/Morvalen/Update/UpdateConfig.ini
terminal_settings=$drive/Morvalen/Vardo_setting.ini

failed=0
trap 'echo "FAILED: $case: stopped by the command at line $LINENO"' ERR
check() {  # check DESCRIPTION COMMAND...
  if ! "${@:2}"; then echo "FAILED: $case: $1"; failed=1; fi
}
# msiexec with its log in the artifacts; its exit status in $code.
msiexec() {
  local log=$artifacts/$case.msiexec.log
  set +e
  timeout 300 "$wine_run" msiexec "$@" /l*v "$(windows_path "$log")"
  code=$?
  set -e
  iconv -f CP949 -t UTF-8 "$log" >"$log.txt" 2>/dev/null && mv "$log.txt" "$log" || true
}
run_value() { "$wine_run" reg query "$run_value_key" /v MorvalenUpdateService 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *MorvalenUpdateService *REG_SZ *//p'; }
link() { "$wine_run" "$link_fields" "$(windows_path "$public_link")" | tr -d '\r'; }
# Products of this package the installer knows, as "name version".
installed_products() {
  "$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { name = ""; version = "" } $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 }
         name == "Morvalen" && version != "" { print name, version; name = "" }'
}
setting() {  # setting FILE SECTION KEY: the stored value, or nothing
  tr -d '\r' <"$1" | awk -v s="[$2]" -v k="$3" '/^\[/ { in_s = ($0 == s) } in_s && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}
logged() { cat "$drive"/Morvalen/Update/Log/Tollex/*.log 2>/dev/null | iconv -f CP949 -t UTF-8 | tr -d '\r'; }
installation_files() { (cd "$drive/Morvalen" && find . -type f | LC_ALL=C sort); }

# A malformed server address stops the installation before anything is done.
case=bad_server
msiexec /i "$(windows_path "$msi")" /qn UPDATESERVER=127.0.0.1:99999
# 1603, "fatal error during installation", of which Linux keeps the low byte.
check "exit status 1603 (was $code)" test "$code" = $((1603 % 256))
check "nothing installed" test ! -e "$drive/Morvalen"
check "no product registered" test -z "$(installed_products)"
check "reason in the log" grep -q 'UPDATESERVER=127.0.0.1:99999: the port must be a number from 1 to 65535' \
  "$artifacts/$case.msiexec.log"

# The silent install with the update server's address and port.
case=install
mkdir -p "$work/payload"
cp "$vardo2" "$work/payload/vardo2.exe"
printf 'new build' >>"$work/payload/vardo2.exe"
cp "$scripts/update.scenario.ini" "$work/update.scenario.ini"
"$server" --port 0 --scenario "$work/update.scenario.ini" --record "$artifacts/received.txt" \
  >"$work/server.out" 2>&1 &
server_pid=$!
port=$(simulator_port "$work/server.out") || { cat "$work/server.out"; exit 1; }
msiexec /i "$(windows_path "$msi")" /qn UPDATESERVER=127.0.0.1:$port
check "exit status 0 (was $code)" test "$code" = 0
check "Tollex.exe" cmp -s "$tollex" "$drive/Morvalen/Update/Tollex.exe"
check "Tollink.exe" cmp -s "$tollink" "$drive/Morvalen/Update/Tollink.exe"
check "vardo2.exe" cmp -s "$vardo2" "$drive/Morvalen/vardo2.exe"
check "the card programme's cipher library is not shipped" test ! -e "$drive/Morvalen/Krypel.dll" -a ! -e "$drive/Morvalen/Krypel.ini"
check "terminal settings as shipped" cmp -s "$root/installer/Vardo_setting.ini" "$terminal_settings"
check "server address stored" test "$(setting "$config" UpdateInfo SI)" = "$(b64 127.0.0.1)"
check "server port stored" test "$(setting "$config" UpdateInfo SP)" = "$(b64 "$port")"
check "the rest of the settings as shipped" \
  cmp -s "$root/installer/UpdateConfig.ini" <(grep -av '^S[IP]=' "$config")
check "logon start value" test "$(run_value)" = 'C:\Morvalen\Update\Tollink.exe " " "1" " " " "'
expected_link=$(printf '%s\n' 'C:\Morvalen\Update\Tollink.exe' '' 'C:\Morvalen\Update\' '업데이트 바로가기 자동생성')
check "launcher's shortcut on the all-users desktop" test "$(link)" = "$expected_link"
check "nothing on the user's desktop" test -z "$(ls -A "$user_desktop")"
check "product registered" test "$(installed_products)" = "Morvalen 1.0.0.1"
installation_files >"$artifacts/$case.files.txt"

# Every program and library of ours that was installed, and the package
# itself, carry a signature that verifies against the certificate the build
# signed with (the environment's, else the tree's throw-away one).
case=signatures
verify_signature() {  # verify_signature FILE
  osslsigncode verify -CAfile "${MORVALEN_SIGNING_CERT:-$signing_certificate}" -in "$1" >"$artifacts/$case.$(basename "$1").txt" 2>&1
}
shipped=$(cd "$drive/Morvalen" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort)
check "the programs installed (were: $(echo $shipped))" test "$(echo $shipped)" = "./Update/Tollex.exe ./Update/Tollink.exe ./vardo2.exe"
for file in $shipped; do
  check "$file signed" verify_signature "$drive/Morvalen/$file"
done
check "the package signed" verify_signature "$msi"
check "the installation actions' library signed" verify_signature "$actions"
: an update of the card terminal against
# the simulator, unattended (the report closes itself); its first start finds
# the logon start value and the shortcut as it keeps them.
case=first_start
# The sibling product's settings give the installation its identity.
printf '[VtrInfo]\r\nVTR_ComNo=1234567890\r\n' >"$drive/Morvalen/Tessarin.ini"
link_before=$(md5sum <"$public_link" 2>/dev/null || true)
set +e
timeout 120 "$wine_run" 'C:\Morvalen\Update\Tollex.exe'
code=$?
set -e
logged >"$artifacts/$case.Tollex.log"
check "exit status 0 (was $code)" test "$code" = 0
check "card terminal updated" cmp -s "$work/payload/vardo2.exe" "$drive/Morvalen/vardo2.exe"
check "update result confirmed by the server" grep -q 'answer A104' "$artifacts/received.txt"
check "update logged" grep -q 'Download File Complete' "$artifacts/$case.Tollex.log"
check "logon start not written again" bash -c "! grep -q 'Register StartProgram' '$artifacts/$case.Tollex.log'"
check "shortcut not created again" bash -c "! grep -q 'Create Desktop Shortcut' '$artifacts/$case.Tollex.log'"
check "logon start value unchanged" test "$(run_value)" = 'C:\Morvalen\Update\Tollink.exe " " "1" " " " "'
check "shortcut unchanged" test "$(md5sum <"$public_link")" = "$link_before"

# A newer package (1.0.0.2: only the fourth part is higher) with a newer
# Tollex.exe replaces the programs and keeps settings and logs.
case=upgrade
newer=$work/newer
mkdir -p "$newer"
cp "$tollex" "$newer/Tollex.exe"
printf 'newer build' >>"$newer/Tollex.exe"
bash "$build_msi" --arch "$arch" --version 1.0.0.2 --out "$newer/Morvalen.msi" --tollex "$newer/Tollex.exe" \
  --tollink "$tollink" --vardo2 "$vardo2" --actions "$actions"
printf '[Log]\r\nLogWriteFlag=5\r\n' >>"$config"
sed -i 's/^vardo_Ip=.*/vardo_Ip=10.1.2.3\r/' "$terminal_settings"
mkdir -p "$drive/Morvalen/Log"
printf '[ Send 10:00:00 ] 0200\r\n' >"$drive/Morvalen/Log/20260101.log"
settings_before=$(md5sum "$config" "$terminal_settings" | cut -d' ' -f1)
logs_before=$(cd "$drive/Morvalen" && find Log Update/Log -type f | sort)
msiexec /i "$(windows_path "$newer/Morvalen.msi")" /qn UPDATESERVER=192.0.2.1:1
check "exit status 0 (was $code)" test "$code" = 0
check "newer Tollex.exe" cmp -s "$newer/Tollex.exe" "$drive/Morvalen/Update/Tollex.exe"
check "package's vardo2.exe" cmp -s "$vardo2" "$drive/Morvalen/vardo2.exe"
check "settings kept byte for byte" test "$(md5sum "$config" "$terminal_settings" | cut -d' ' -f1)" = "$settings_before"
check "logs kept" test "$(cd "$drive/Morvalen" && find Log Update/Log -type f | sort)" = "$logs_before"
check "one product, the newer one" test "$(installed_products)" = "Morvalen 1.0.0.2"
check "logon start value" test -n "$(run_value)"
check "shortcut" test -e "$public_link"

# The uninstall removes the programs, the logon start value and the shortcut;
# settings and logs stay.
case=uninstall
cp "$tollink" "$drive/Morvalen/Update/Tollink.exe_Upgrade"  # delivered by an update, not yet swapped in
msiexec /x "$(windows_path "$newer/Morvalen.msi")" /qn
check "exit status 0 (was $code)" test "$code" = 0
installation_files >"$artifacts/$case.files.txt"
check "programs removed, settings and logs kept" diff -u <({
    printf '%s\n' ./Tessarin.ini ./Update/UpdateConfig.ini ./Vardo_setting.ini
    printf '%s\n' "$logs_before" | sed 's|^|./|'
  } | LC_ALL=C sort) <(installation_files)
check "settings unchanged" test "$(md5sum "$config" "$terminal_settings" | cut -d' ' -f1)" = "$settings_before"
check "logon start value removed" test -z "$(run_value)"
check "shortcut removed" test ! -e "$public_link"
check "no product registered" test -z "$(installed_products)"

# Installed again over the settings that stayed, on a PC whose update service
# was switched off meanwhile: the settings stay as they are (the server
# address given is not written) and no logon start comes back.
case=reinstall
sed -i 's/^UpdateServiceUsed=.*/UpdateServiceUsed=2\r/' "$config"
settings_before=$(md5sum "$config" "$terminal_settings" | cut -d' ' -f1)
msiexec /i "$(windows_path "$msi")" /qn UPDATESERVER=192.0.2.1:1
check "exit status 0 (was $code)" test "$code" = 0
check "Tollex.exe" cmp -s "$tollex" "$drive/Morvalen/Update/Tollex.exe"
check "settings kept byte for byte" test "$(md5sum "$config" "$terminal_settings" | cut -d' ' -f1)" = "$settings_before"
check "no logon start value" test -z "$(run_value)"
check "shortcut" test -e "$public_link"
check "log says the server address was kept out" \
  grep -q 'UPDATESERVER is not written: C:\\Morvalen\\Update\\UpdateConfig.ini exists and is kept as it is.' \
  "$artifacts/$case.msiexec.log"

# An older package (lower in the first three parts) does not replace a newer one.
case=downgrade
older=$work/older
mkdir -p "$older"
bash "$build_msi" --arch "$arch" --version 0.9.0.0 --out "$older/Morvalen.msi" --tollex "$tollex" \
  --tollink "$tollink" --vardo2 "$vardo2" --actions "$actions"
msiexec /i "$(windows_path "$older/Morvalen.msi")" /qn
check "exit status 1603 (was $code)" test "$code" = $((1603 % 256))
check "the newer product stays" test "$(installed_products)" = "Morvalen 1.0.0.1"

exit $failed
