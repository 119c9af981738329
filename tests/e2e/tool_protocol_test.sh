#!/usr/bin/env bash
# The support tool's telegram commands: result-text, request and telegram.
# Usage:
#   tool_protocol_test.sh native TOOL       (C:\ mapped to a temporary folder)
#   tool_protocol_test.sh wine TOOL.exe     (C:\ of the project's Wine prefix)
set -euo pipefail
mode=$1 tool=$2
source "$(dirname "${BASH_SOURCE[0]}")/tool_drive.sh"

# --- result-text: the text, and whether the code is a success code ---
status() { set +e; run result-text "$1" >/dev/null; echo $?; set -e; }
expect "text of a client code" "업데이트 결과 전송 - 파일 다운로드 에러" "$(run result-text CW146)"
expect "text of a server code, digits in lower case" "업데이트 정보 응답 - 데이터베이스 에러" "$(run result-text SW12f)"
expect "exit codes: success, failure text, unknown" "0 1 1" "$(status CW311) $(status CW31F) $(status cw311)"

# --- request: built from the installation as the program would ---
rm -rf "$drive/Morvalen"
mkdir -p "$drive/Morvalen/Update"
: >"$drive/Morvalen/vardo2.exe"
cat >"$drive/Morvalen/Update/UpdateConfig.ini" <<'INI'
[UpdateInfo]
UpdateCode=1234567890
DeviceCode=0000000001
BusinessNo=123-45-67890
InitialUpdate=1
[UpdateLink]
LinkCode=7
[UpdateList]
Code0=3
Path0=C:\Morvalen\Api\Api.exe
Code1=6
Path1=C:\Morvalen\vardo2.exe
INI
blanks() { printf "%$1s" ""; }
expect "R102 for a program whose executable is missing" \
"<STX>R10212345678900000000001    3$(blanks 20)CW125$(blanks 23)71234567890$(blanks 16)INIT01000100000000000000$(blanks 19)2<ETX>
RESULT_CODE=CW125 업데이트 정보 요청 - 프로그램 버전 참조 에러" "$(run request R102)"
expect "R102 for the second program" \
"<STX>R10212345678900000000001    6$(blanks 20)CW125$(blanks 23)71234567890$(blanks 20)01000100000000000000$(blanks 19)0<ETX>" \
"$(run request R102 --program-pos 1 | head -n 1)"
expect "R900 travels as R301" \
"<STX>R30112345678900000000001    3$(blanks 20)CW312$(blanks 24)1234567890$(blanks 60)<ETX>
RESULT_CODE=CW312 업데이트 통신 실패 - 서버 연결 에러" "$(run request R900)"
# The computer's own values: both the native stand-ins and Wine answer all three.
expect "R101 carries OS version, address and volume serial" "RESULT_CODE=CW111 관리코드 요청" \
  "$(run request R101 | tail -n 1)"
set +e
run request R104 >/dev/null 2>&1; wrong_type=$?
run request R102 --program-pos 5 >/dev/null 2>&1; no_entry=$?
set -e
expect "refused: a type that needs a run, a missing list entry" "2 1" "$wrong_type $no_entry"

# --- telegram: a logged response line split into its fields ---
line="<STX>A1021234567890000000000100003$(blanks 13)1.0.0.7SW121$(blanks 9)U771110   3$(blanks 15)12345"
line+="$(blanks 12)2010   0000300000500$(blanks 8)1234567890Mozala.exe$(blanks 10)$(blanks 19)1$(blanks 16)0100<ETX>"
printf '%s\r\n' "$line" >"$work/line.txt"
fields=$(run telegram "$(local_path "$work/line.txt")")
expect "fields of an A102 answer" "STX=<STX>
MSG_TYPE=A102
PROGRAM_CODE=00003
PROGRAM_VERS=$(blanks 13)1.0.0.7
RESULT_CODE=SW121
UPDATE_ID=$(blanks 9)U77
UPDATE_COUNT=   3
SCRIPT_SIZE=000300000500$(blanks 8)
REMARK_01=Mozala.exe$(blanks 10)
REMARK_03=$(blanks 16)0100
ETX=<ETX>" "$(echo "$fields" | grep -E '^(STX|MSG_TYPE|PROGRAM_CODE|PROGRAM_VERS|RESULT_CODE|UPDATE_ID|UPDATE_COUNT|SCRIPT_SIZE|REMARK_01|REMARK_03|ETX)=')"
expect "a short line from standard input: 26 fields" "26 MSG_TYPE=A301" \
  "$(printf '\002A301' | run telegram | wc -l | tr -d ' ') $(printf '\002A301' | run telegram | sed -n 2p)"

# --- telegram: bad input ends in a message and exit 1, never in an abort ---
status_of() { set +e; "$@" >"$work/out" 2>"$work/err"; echo $?; set -e; }
mkdir -p "$work/folder"
expect "telegram of a folder" "1" "$(status_of run telegram "$(local_path "$work/folder")")"
expect "telegram of empty input" "1 0" "$(printf '' | status_of run telegram) $(wc -c <"$work/out" | tr -d ' ')"
expect "telegram of four bytes" "1 0" "$(printf '\002A30' | status_of run telegram) $(wc -c <"$work/out" | tr -d ' ')"
grep -q "too short" "$work/err" || { echo "FAIL: no message for a short line"; cat "$work/err"; exit 1; }
# Only the first line is read: an endless input ends at once.
expect "telegram of endless input" "1" "$(yes | status_of run telegram)"
expect "telegram of a 20 MB line" "1" "$(head -c 20000000 /dev/zero | tr '\0' x | status_of run telegram)"
grep -q "longer than 4096 bytes" "$work/err" || { echo "FAIL: no message for a long line"; cat "$work/err"; exit 1; }
