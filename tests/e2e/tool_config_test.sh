#!/usr/bin/env bash
# The support tool's "config" command loads an installation exactly as the
# programs do. Usage:
#   tool_config_test.sh native TOOL       (C:\ mapped to a temporary folder)
#   tool_config_test.sh wine TOOL.exe     (C:\ of the project's Wine prefix)
set -euo pipefail
mode=$1 tool=$2
source "$(dirname "${BASH_SOURCE[0]}")/tool_drive.sh"

install_fixture() {
  rm -rf "$drive/Morvalen"
  mkdir -p "$drive/Morvalen/Update" "$drive/Morvalen/ToolBar"
  : >"$drive/Morvalen/vardo2.exe"
  # Settings files are in code page 949.
  iconv -f UTF-8 -t CP949 >"$drive/Morvalen/Update/UpdateConfig.ini" <<'INI'
[UpdateInfo]
UpdateCode=12-345-678-90
DeviceCode=
BusinessNo=123-45-67890
InitialUpdate=1
MessageOutput=0
ReExecute=1
AutoStartRegType=1
AutoStartRegPath0=HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run
SI=MTI3LjAuMC4x
SP=NjUwMDA=
[UpdateList]
Code0=0
Code1=6
Path1=C:\Morvalen\바르도\vardo2.exe
Code2=5
Path2=C:\Morvalen\mozala2.exe
Code3=1
Path3=C:\Morvalen\Agent\Agent.exe
Code4=150
[Log]
LogWriteFlag=3
INI
}

install_fixture
expected='UPDATE_CODE=1234567890
DEVICE_CODE=
BUSINESS_NO=1234567890
INIT_SYSTEM=1
INIT_UPDATE=0
INIT_SCRIPT=1
UpdateCodeFromVtr=0
UpdateCodeFromCompany=0
DelayConnect=200
DelayClient=200
LinkCode=
UpdateSwitchCode=0
LogWriteFlag=3
LogDeleteFlag=1
AutoStartRegType=1
AutoStartRegPath0=HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run
AutoStartRegPath1=
MessageOutput=0
ReExecute=1
UpdateServiceUsed=2
TemporaryNo=0
Addr=127.0.0.1
Port=65000
ConnectTimeOut=3000
TitleSuffix=
ProgramCount=2
Program=6|C:\Morvalen\바르도\vardo2.exe|0
Program=1|C:\Morvalen\Agent\Agent.exe|0'
expect "Tollex without arguments" "$expected" "$(run config)"

expect "Tollex with program code 5" "TitleSuffix= {5}
ProgramCount=1
Program=5|C:\Morvalen\mozala2.exe|0" "$(run config -- 5 ' ' ' ' ' ' | tail -n 3)"

install_fixture
expect "Tollink" "UPDATE_CODE=1234567890
ProgramCount=1
Program=0|C:\Morvalen\Update\Tollex.exe|" "$(run config --launcher -- ' ' 1 ' ' ' ' | grep -E '^(UPDATE_CODE|ProgramCount|Program)=')"

rm -rf "$drive/Morvalen/Update/UpdateConfig.ini"
out=$(run config)
expect "missing file gets its start keys" "[StartDelay]
DelayConnect=200
DelayClient=200
[UpdateLink]
LinkCode=
[UpdateSwitch]
Code=" "$(tr -d '\r' <"$drive/Morvalen/Update/UpdateConfig.ini")"
expect "missing file: defaults" "Port=64211" "$(echo "$out" | grep '^Port=')"

# --- settings writes: none lost, failures reported in the exit status ---
status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; echo $?; set -e; }
start_keys='[StartDelay]
DelayConnect=200
DelayClient=200
[UpdateLink]
LinkCode=
[UpdateSwitch]
Code='
rm -rf "$drive/Morvalen"
mkdir -p "$drive/Morvalen"
expect "settings folder missing: every start key is saved" "0
$start_keys" "$(status_of run config)
$(tr -d '\r' <"$drive/Morvalen/Update/UpdateConfig.ini")"

rm -rf "$drive/Morvalen/Update/UpdateConfig.ini"
mkdir -p "$drive/Morvalen/Update/UpdateConfig.ini"
expect "settings that cannot be written: exit 1" "1" "$(status_of run config)"
grep -q "settings write(s) failed" "$work/err" || { echo "FAIL: no message for failed writes"; cat "$work/err"; exit 1; }

# Tollex and Tollink starting at the same moment on a file without the start
# keys: each adds its keys, neither loses the other's nor the file's.
rounds=20
[ "$mode" = wine ] && rounds=3
for round in $(seq "$rounds"); do
  install_fixture
  run config >/dev/null &
  first=$!
  run config --launcher >/dev/null &
  second=$!
  wait "$first" "$second"
  kept=$(tr -d '\r' <"$drive/Morvalen/Update/UpdateConfig.ini" |
    grep -cE '^(UpdateCode=12-345-678-90|BusinessNo=123-45-67890|SI=MTI3LjAuMC4x|Path3=C:.Morvalen.Agent.Agent.exe|DelayConnect=200|DelayClient=200|LinkCode=|Code=)$' || true)
  expect "two start-ups at once, round $round: every key kept" "8" "$kept"
done

if [ "$mode" = native ]; then
  # A pipe is refused at once, not waited on.
  mkfifo "$drive/pipe.exe"
  expect "version of a pipe" "1" "$(status_of timeout 10 "$tool" --root "$drive" version 'C:\pipe.exe')"
  # A full disk: a 1 MiB file system holding a 400 KB settings file that the
  # load must add a key to. The file stays as it was and the exit status says so.
  install_fixture
  if mount -t tmpfs -o size=1m tmpfs "$drive/Morvalen/Update" 2>/dev/null; then
    trap 'umount "$drive/Morvalen/Update" 2>/dev/null; rm -rf "$work"; true' EXIT
    {
      printf '[UpdateList]\r\nCode1=6\r\nPath1=C:\\Morvalen\\vardo2.exe\r\n[Filler]\r\n'
      for i in $(seq 6000); do printf 'Key%d=%060d\r\n' "$i" 0; done
    } >"$drive/Morvalen/Update/UpdateConfig.ini"
    cp "$drive/Morvalen/Update/UpdateConfig.ini" "$work/before.ini"
    head -c 500000 /dev/zero >"$drive/Morvalen/Update/filler" 2>/dev/null || true
    expect "full disk: exit 1" "1" "$(status_of run config)"
    cmp -s "$work/before.ini" "$drive/Morvalen/Update/UpdateConfig.ini" ||
      { echo "FAIL: the settings file changed on a full disk"; exit 1; }
    echo "ok: full disk: the settings file is unchanged"
    umount "$drive/Morvalen/Update"
    trap 'rm -rf "$work"' EXIT
  else
    echo "skipped: full disk (no tmpfs can be mounted here)"
  fi
fi
