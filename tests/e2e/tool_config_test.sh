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
