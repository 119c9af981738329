#!/usr/bin/env bash
# End-to-end run of vardo2.exe under Wine against the approval-server
# simulator, driven from outside by vardo2_driver.exe. Screenshots of every
# window and the printed receipt go to the artifacts folder.
#   vardo2_e2e.sh <approval-server> <approval-bin> <artifacts> [<wine-run> [--ordinary-day]]
# <wine-run> runs the terminal's programs (default scripts/wine-run; the
# 32-bit build's are run by scripts/wine32-run); --ordinary-day stops after the
# ordinary day (login, approval, cancellation, balance, tray), before the faults.
set -euo pipefail
server=$1 bin=$(cd "$2" && pwd) artifacts=$3
mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/lib/approval-simulator.sh"
wine_run=${4:-$root/scripts/wine-run}
ordinary_day_only=$([ "${5:-}" = --ordinary-day ] && echo 1 || echo 0)
export WINEPREFIX=${WINEPREFIX:-$bin/../wineprefix}
drive=$WINEPREFIX/drive_c
if [ ! -x "$server" ]; then
  echo "approval server simulator not built: $server (build the native tree first)" >&2
  exit 1
fi
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.bmp
work=$(mktemp -d)
pids=()
# This run drives the terminal on the X display itself.
terminal_off_virtual_desktop "$wine_run"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  terminal_back_on_virtual_desktop "$wine_run"
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  sleep 1
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
drv() { "$wine_run" "$bin/vardo2_driver.exe" "$@" | tr -d '\r'; }
# check NAME EXPECTED ACTUAL: exact comparison
check() { if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1: expected [$2], got [$3]"; fi; }
# has NAME NEEDLE HAYSTACK: the text contains the needle
has() { if grep -qF -- "$2" <<<"$3"; then echo "ok: $1"; else fail "$1: [$2] not in [$3]"; fi; }
# eventually NAME EXPECTED COMMAND...: the command's output becomes EXPECTED within 5 s
eventually() {
  local name=$1 expected=$2 got
  shift 2
  for _ in $(seq 10); do
    got=$("$@" || true)
    [ "$got" == "$expected" ] && break
    sleep 0.5
  done
  check "$name" "$expected" "$got"
}
shot() {
  local name=$1 cls=$2 geometry
  sleep 0.4
  geometry=$(drv rect "$cls" || true)
  import -display "$DISPLAY" -window root "$work/screen.png"
  if [ -n "$geometry" ]; then
    convert "$work/screen.png" -crop "$geometry" +repage "$artifacts/$name.png"
  else
    cp "$work/screen.png" "$artifacts/$name.png"
  fi
}
# message EXPECTED-TEXT: a message box shows the text; it is answered.
message() {
  local got
  got=$(drv message "${2:-10000}" || true)
  has "message box: $1" "$1" "$got"
  [ -n "${3:-}" ] && shot "$3" "#32770"
  drv answer || fail "no message box to answer for [$1]"
  sleep 0.3
}

start_server() {  # scenario
  record=$work/record-$RANDOM.txt
  "$server" --scenario "$1" --key-file "$bin/Krypel.ini" --port 0 --record "$record" >"$work/server.out" 2>&1 &
  server_pid=$!
  pids+=($server_pid)
  port=$(simulator_port "$work/server.out") || { cat "$work/server.out" >&2; exit 1; }
}
stop_server() { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }

settings() {  # port
  write_terminal_settings "$drive" "$1" http://127.0.0.1:9
}

start_terminal() {
  VARDO2_RECEIPT_BITMAP="Z:${artifacts//\//\\}\\receipt.bmp" "$wine_run" "$bin/vardo2.exe" >/dev/null 2>&1 &
  terminal_pid=$!
  pids+=($terminal_pid)
  drv wait vardo2.Login 20000 || { fail "login window did not open"; exit 1; }
}

login() {  # auth
  drv set vardo2.Login 101 1234567890
  drv set vardo2.Login 102 "$1"
  drv click vardo2.Login 103
}

swipe() {  # keys
  drv click '바르도#' 204
  drv wait vardo2.CardReader 5000 || fail "card reader did not open"
  [ -n "${2:-}" ] && shot "$2" vardo2.CardReader
  drv keys vardo2.CardReader 301 "$1"
  drv gone vardo2.CardReader 10000 || fail "card reader stayed open"
}

results() { drv lines '바르도#' 219; }

card=9410123456781234
rm -rf "$drive/Morvalen/Log" "$drive/Morvalen/Vardo_setting.ini" "$drive/Morvalen/Update/Selvane.ini"

echo "== ordinary day: login, approval with receipt, cancellation, balance"
start_server "$root/tools/approval-server/example-scenario.ini"
settings "$port"
start_terminal
shot 01-login vardo2.Login

"$wine_run" "$bin/vardo2.exe" >/dev/null 2>&1 &
second=$!
message "프로그램이 이미 실행중입니다" 10000 02-second-instance
wait "$second" && echo "ok: second instance ended" || fail "second instance exit status"
check "one login window" 1 "$(drv count vardo2.Login)"
# Tab walks the login window's fields and button, as in a dialog.
drv focus vardo2.Login 101
check "Tab from the business number" 102 "$(drv tab vardo2.Login)"
check "Tab from the authentication number" 103 "$(drv tab vardo2.Login)"

login 999999
message "사업자번호 또는 인증번호를 정확히 입력해주세요" 10000 03-login-rejected
eventually "login button back after rejection" 1 drv enabled vardo2.Login 103
login 246810
drv wait '바르도#' 10000 || fail "main window did not open"
has "store name shown" "바르도 언어치료센터" "$(drv text '바르도#' 223)"
has "start line" "프로그램이 정상적으로 실행되었습니다" "$(results)"
has "business number for the update programs" "business_number=1234567890" "$(tr -d '\r' <"$drive/Morvalen/Update/Selvane.ini")"
shot 04-main-after-login '바르도#'

drv click '바르도#' 220   # pay without a card
message "카드번호를 정확히 입력해주세요"

swipe "$card=29121010000\r" 05-card-reader
lines=$(results)
has "inquiry accepted" "카드정보조회가 정상처리 되었습니다." "$lines"
has "inquiry student" "학생이름   : 이하늘" "$lines"
check "card group 4" 1234 "$(drv text '바르도#' 209)"
check "nine therapy lines" 9 "$(drv lines '바르도#' 210 | wc -l)"
drv pick '바르도#' 210 1
sleep 0.3
check "teacher of therapy 2" "최선생" "$(drv text '바르도#' 211 | sed 's/ *$//')"
check "amount of therapy 2" "120,000" "$(drv text '바르도#' 212)"
drv click '바르도#' 213   # 금액 변경
sleep 0.3
drv keys '바르도#' 212 "a"
message "숫자만 입력하세요"
drv set '바르도#' 212 ""
drv keys '바르도#' 212 "15000"
drv pick '바르도#' 214 3
sleep 0.3
check "free-text reason open" 1 "$(drv enabled '바르도#' 215)"
drv set '바르도#' 215 "보강 수업"
check "amount typed" 15000 "$(drv text '바르도#' 212)"
shot 06-main-ready-to-pay '바르도#'
drv click '바르도#' 220   # 결제하기
drv wait vardo2.Receipt 10000 || fail "receipt prompt did not open"
check "receipt kind" "카드 승인" "$(drv text vardo2.Receipt 411)"
check "receipt card" "$card" "$(drv text vardo2.Receipt 412)"
check "receipt amount" "15,000" "$(drv text vardo2.Receipt 415)"
approval_no=$(drv text vardo2.Receipt 414)
shot 07-receipt-prompt vardo2.Receipt
drv click vardo2.Receipt 401
drv gone vardo2.Receipt 10000 || fail "receipt prompt stayed open"
[ -s "$artifacts/receipt.bmp" ] && echo "ok: receipt printed" || fail "no receipt page"
lines=$(results)
has "approval accepted" "승인요청이 정상처리 되었습니다" "$lines"
has "approval number line" "승인번호   : $approval_no" "$lines"
check "card cleared after the answer" "" "$(drv text '바르도#' 206)"
check "pay enabled again" 1 "$(drv enabled '바르도#' 220)"
shot 08-main-approved '바르도#'

drv click '바르도#' 202   # 취소
sleep 0.3
swipe "$card=\r"
drv set '바르도#' 216 "$approval_no"
drv set '바르도#' 217 "$(date +%Y%m%d)"
drv click '바르도#' 220
drv wait vardo2.Receipt 10000 || fail "receipt prompt after cancellation did not open"
check "receipt kind of cancellation" "카드 취소" "$(drv text vardo2.Receipt 411)"
drv click vardo2.Receipt 402
drv gone vardo2.Receipt 10000 || fail "receipt prompt stayed open"
has "cancellation accepted" "취소요청이 정상처리 되었습니다" "$(results)"
shot 09-main-cancelled '바르도#'

drv click '바르도#' 203   # 잔액조회
sleep 0.3
swipe "$card=\r"
check "no therapy for a balance" 0 "$(drv enabled '바르도#' 210)"
drv click '바르도#' 220
sleep 1.5
lines=$(results)
has "balance accepted" "잔액조회가 정상처리 되었습니다" "$lines"
has "after-school remainder" "방과후 월잔여금액 :  45,000" "$lines"
shot 10-main-balance '바르도#'

drv minimize '바르도#'
sleep 0.5
check "hidden in the tray" 0 "$(drv visible '바르도#')"
drv traydbl '바르도#'
sleep 0.5
check "back from the tray" 1 "$(drv visible '바르도#')"

drv click '바르도#' 222   # 로그아웃
drv wait vardo2.Login 10000 || fail "login window did not come back after logout"
check "main window gone after logout" 0 "$(drv count '바르도#')"
drv close vardo2.Login
wait "$terminal_pid" || true
stop_server
if grep -qF "$card" "$drive"/Morvalen/Log/*.log; then fail "card number in the clear in the log"; else echo "ok: log masks the card"; fi

if [ "$ordinary_day_only" = 1 ]; then
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
  echo "vardo2 ordinary day: all checks passed"
  exit 0
fi

echo "== faults: split inquiry answer, garbled balance answer, unanswered approval"
{
  cat "$root/tools/approval-server/example-scenario.ini"
  printf '\n[Faults]\n0200 = split 3\n0700 = garbage\n0500 = delay 11000\n'
} >"$work/faults.ini"
start_server "$work/faults.ini"
settings "$port"
start_terminal
login 246810
drv wait '바르도#' 10000 || fail "main window did not open"
drv click '바르도#' 203
sleep 0.3
swipe "$card=\r"
has "split inquiry answer read" "카드정보조회가 정상처리 되었습니다." "$(results)"
drv click '바르도#' 220
sleep 2.5
has "garbled answer said" "수신한 응답전문을 해독할 수 없습니다" "$(results)"
shot 11-main-garbled '바르도#'
drv click '바르도#' 201
sleep 0.3
swipe "$card=\r"
drv click '바르도#' 220
message "연결할 수 없습니다" 15000 12-timeout-message
for _ in $(seq 60); do
  grep -aq '^.\{4\}0600' "$record" 2>/dev/null && break
  sleep 0.5
done
cancel=$(grep -a '^.\{4\}0600' "$record" | head -1 || true)
check "automatic cancellation recorded" "0600" "${cancel:4:4}"
check "automatic cancellation kind" "2" "${cancel:194:1}"
check "automatic cancellation card" "$card" "${cancel:72:16}"
check "pay usable after the time-out" 1 "$(drv enabled '바르도#' 220)"
drv close '바르도#'
wait "$terminal_pid" || true
stop_server

if [ -s "$artifacts/receipt.bmp" ]; then convert "$artifacts/receipt.bmp" "$artifacts/13-receipt.png"; fi
echo "artifacts in $artifacts"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "vardo2 end-to-end: all checks passed"
