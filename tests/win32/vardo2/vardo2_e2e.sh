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
wine_run=${4:-$root/scripts/wine-run}
ordinary_day_only=$([ "${5:-}" = --ordinary-day ] && echo 1 || echo 0)
if [ ! -x "$server" ]; then
  echo "approval server simulator not built: $server (build the native tree first)" >&2
  exit 1
fi
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.bmp
shots=$artifacts
receipt=$artifacts/receipt.bmp
pids=()
. "$root/scripts/lib/wine-session.sh"
. "$root/scripts/lib/vardo2-driving.sh"
# The terminal runs in a copy of the prepared prefix (WINEPREFIX when set),
# with a C:\Morvalen, a registry and Wine services of this run alone, and on
# a private display when none is set: beside other tests, and nothing of it
# stays behind.
session_cleanup() { stop_own_and_wait "${pids[@]}"; }
wine_session_begin "$root" $([ "$(basename "$wine_run")" = wine32-run ] && echo --x86)
# This run drives the terminal on the X display itself.
terminal_off_virtual_desktop "$wine_run"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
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
# eventually_has NAME NEEDLE COMMAND...: the command's output holds NEEDLE within 20 s
eventually_has() {
  local name=$1 needle=$2 got
  shift 2
  for _ in $(seq 40); do
    got=$("$@" || true)
    grep -qF -- "$needle" <<<"$got" && break
    sleep 0.5
  done
  has "$name" "$needle" "$got"
}
# message EXPECTED-TEXT [MS] [SHOT]: a message box shows the text; it is answered.
message() {
  local got
  got=$(answer_message "${2:-10000}" "${3:-}") || fail "no message box for [$1]"
  has "message box: $1" "$1" "$got"
}
settings() {  # port
  write_terminal_settings "$drive" "$1" http://127.0.0.1:9
}
log_text() { cat "$drive"/Morvalen/Log/*.log 2>/dev/null | iconv -c -f CP949 -t UTF-8 | tr -d '\r'; }
pending_file=$drive/Morvalen/Vardo_pending_cancel.txt

card=9410123456781234
rm -rf "$drive/Morvalen/Log" "$drive/Morvalen/Vardo_setting.ini" "$drive/Morvalen/Update/Selvane.ini" "$pending_file"

echo "== ordinary day: login, approval with receipt, cancellation, balance"
start_server "$root/tools/approval-server/example-scenario.ini"
settings "$port"
start_terminal || { fail "login window did not open"; exit 1; }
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
# The login answer echoes the request's header: the first digits of the
# authentication number stand in its bytes 56 to 58, which the log masks.
login_answer=$(log_text | grep -a '^\[ Resp' | head -1)
login_answer=${login_answer#*] }
check "log masks the login answer's echo of the authentication number" "***" "${login_answer:55:3}"
if log_text | grep -q 246810; then fail "authentication number in the log"; else echo "ok: no authentication number in the log"; fi
check "result list is the system list box" ListBox "$(drv class '바르도#' 219)"
# The transaction types are one Tab stop, on the chosen one, and the arrow
# keys choose among them.
drv click '바르도#' 202   # 취소
sleep 0.3
drv focus '바르도#' 222
check "Tab reaches the chosen transaction type" 202 "$(drv tab '바르도#')"
check "Right chooses balance" 203 "$(drv key '바르도#' right)"
check "balance chosen by the keyboard" 1 "$(drv checked '바르도#' 203)"
check "balance closes the cancellation inputs" 0 "$(drv enabled '바르도#' 216)"
check "Left chooses cancellation again" 202 "$(drv key '바르도#' left)"
check "cancellation opens its inputs" 1 "$(drv enabled '바르도#' 216)"
drv click '바르도#' 201   # back to 승인
sleep 0.3

drv click '바르도#' 220   # pay without a card
message "카드번호를 정확히 입력해주세요"

swipe "$card=29121010000\r" 05-card-reader || fail "card reader"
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
# The inputs are reset only after the receipt question has closed.
check "card kept while the receipt question is open" 1234 "$(drv text '바르도#' 209)"
check "pay off while the receipt question is open" 0 "$(drv enabled '바르도#' 220)"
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
swipe "$card=\r" || fail "card reader"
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
swipe "$card=\r" || fail "card reader"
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
end_terminal
stop_server
if grep -qF "$card" "$drive"/Morvalen/Log/*.log; then fail "card number in the clear in the log"; else echo "ok: log masks the card"; fi
# Cancel kind "2" (frame offset 194): an automatic cancellation.
check "no automatic cancellation on an ordinary day" 0 "$(recorded 0600 | cut -c195 | grep -c 2 || true)"
check "nothing pending after an ordinary day" 0 "$([ -e "$pending_file" ] && grep -c . "$pending_file" || echo 0)"

if [ "$ordinary_day_only" = 1 ]; then
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
  echo "vardo2 ordinary day: all checks passed"
  exit 0
fi

# logged_in_with_faults FAULTS: the simulator with the example scenario and
# these [Faults] lines (printf escapes), the terminal started and logged in.
logged_in_with_faults() {
  { cat "$root/tools/approval-server/example-scenario.ini"; printf "\n[Faults]\n$1\n"; } >"$work/faults.ini"
  start_server "$work/faults.ini" || { fail "simulator did not start"; return 1; }
  settings "$port"
  start_terminal || { fail "login window did not open"; return 1; }
  login 246810
  drv wait '바르도#' 10000 || { fail "main window did not open"; return 1; }
}

# Each fault section runs as a whole even when a step fails (a failed step
# is counted, and the section goes on or ends early; the next still runs).
retry_during_cancellation() {
  echo "== faults: understated length, unreadable balance, unanswered approval retried while its cancellation runs"
  logged_in_with_faults '0200 = length 0450\n0700 = garbage\n0500 = silent first 1\n0600 = delay 7000 first 1' ||
    return
  drv click '바르도#' 203
  sleep 0.3
  swipe "$card=\r" || fail "card reader"
  has "inquiry read whole despite an understated length" "카드정보조회가 정상처리 되었습니다." "$(results)"
  drv click '바르도#' 220
  eventually_has "unreadable balance answer said" "잔액조회의 결과를 확인할 수 없습니다" results
  has "unreadable balance answer explained" "수신한 응답전문을 해독할 수 없습니다" "$(results)"
  check "no cancellation after a balance inquiry" 0 "$(recorded 0600 | wc -l)"
  shot 11-main-unreadable-balance '바르도#'
  drv click '바르도#' 201
  sleep 0.3
  swipe "$card=\r" || fail "card reader"
  drv click '바르도#' 220   # therapy 1: 100,000
  message "연결할 수 없습니다" 15000 12-timeout-message
  # The cashier retries at once with another therapy, while the cancellation
  # of the first approval is still under way.
  check "pay off while the cancellation is under way" 0 "$(drv enabled '바르도#' 220)"
  has "the time-out says a cancellation goes out" "승인 응답이 없어 자동취소를 보냅니다" "$(results)"
  drv pick '바르도#' 210 1
  sleep 0.3
  drv click '바르도#' 220
  eventually_has "cancellation of the unanswered approval confirmed" "자동취소가 정상처리 되었습니다" results
  cancel=$(recorded 0600 | head -1)
  check "automatic cancellation recorded" "0600" "${cancel:4:4}"
  check "automatic cancellation kind" "2" "${cancel:194:1}"
  check "automatic cancellation card" "$card" "${cancel:72:16}"
  check "automatic cancellation carries the unanswered approval's amount" 0000100000 "${cancel:125:10}"
  check "automatic cancellation carries its therapy" C01 "${cancel:204:3}"
  check "the click during the cancellation sent nothing" 1 "$(recorded 0500 | wc -l)"
  eventually "pay usable once the cancellation is confirmed" 1 drv enabled '바르도#' 220
  shot 13-main-cancellation-confirmed '바르도#'
  drv click '바르도#' 220   # the retry, therapy 2: 120,000
  drv wait vardo2.Receipt 10000 || fail "receipt prompt after the retry did not open"
  drv click vardo2.Receipt 402
  drv gone vardo2.Receipt 10000 || fail "receipt prompt stayed open"
  retry=$(recorded 0500 | sed -n 2p)
  check "the retry is an approval of its own" 0000120000 "${retry:125:10}"
  check "nothing pending after a confirmed cancellation" "" "$(pending_notice)"
}

refused_then_next_start() {
  echo "== faults: unreadable approval answer, refused cancellation, pending until the next start"
  logged_in_with_faults '0500 = corrupt first 1\n0600 = reject 91 first 1' || return
  swipe "$card=\r" || fail "card reader"
  drv click '바르도#' 220
  message "자동취소를 보냅니다" 10000 14-unreadable-approval-message
  eventually_has "refused cancellation shown" "자동취소가 거절 되었습니다" results
  lines=$(results)
  has "refusal code shown" "거절코드   : 91" "$lines"
  has "refusal keeps it pending" "확인될 때까지 다시 보냅니다" "$lines"
  has "pending cancellation announced" "확인되지 않은 자동취소 1건" "$(pending_notice)"
  check "pending cancellation kept in its file" 1 "$(grep -c . "$pending_file" 2>/dev/null || echo 0)"
  if grep -qF "$card" "$pending_file" 2>/dev/null; then fail "card number in the clear in the pending file"; else echo "ok: pending file holds no card number"; fi
  first_cancel=$(recorded 0600 | head -1)
  check "cancellation of the unreadable approval" 0000100000 "${first_cancel:125:10}"
  shot 15-main-cancellation-refused '바르도#'
  end_terminal

  start_terminal || { fail "login window did not open again"; return; }
  login 246810
  drv wait '바르도#' 10000 || { fail "main window did not open again"; return; }
  eventually_has "pending cancellation confirmed at the next start" "자동취소가 정상처리 되었습니다" results
  wait_recorded 0600 2 || fail "the pending cancellation was not sent again"
  check "sent again as it was first sent" "$first_cancel" "$(recorded 0600 | sed -n 2p)"
  eventually "no pending notice once confirmed" "" pending_notice
  if [ -e "$pending_file" ]; then fail "pending file left after the confirmation"; else echo "ok: pending file gone"; fi
  has "log tells what became of the cancellations" "automatic cancellation confirmed (00)" "$(log_text)"
  shot 16-main-pending-confirmed '바르도#'
}

# The sequence that once cancelled a later sale: approval A booked, its
# answer lost; its cancellation done, its answer lost; sent again ("22"),
# that answer lost too. The approval waits until the cancellation has an
# answer, and the later sale stands.
lost_answers_hold_the_approval() {
  echo "== faults: answers lost; no approval while a cancellation's outcome is unknown"
  logged_in_with_faults '0500 = lose first 1\n0600 = lose first 2' || return
  swipe "$card=\r" || fail "card reader"
  drv click '바르도#' 220   # therapy 1: 100,000, booked, its answer lost
  message "연결할 수 없습니다" 15000
  eventually_has "the cancellation's outcome unknown" "자동취소 결과를 확인할 수 없습니다" results
  eventually "pay back after the cancellation" 1 drv enabled '바르도#' 220
  check "the inputs stay for the retry" 1234 "$(drv text '바르도#' 209)"
  drv click '바르도#' 220   # the pending cancellation first: "22", its answer lost
  message "승인을 보내지 않았습니다" 15000 18-approval-held
  check "no approval behind a cancellation without an answer" 1 "$(recorded 0500 | wc -l)"
  eventually "pay back after the held approval" 1 drv enabled '바르도#' 220
  drv click '바르도#' 220   # "22" answered this time: the approval follows
  drv wait vardo2.Receipt 15000 || fail "receipt prompt of the later sale did not open"
  drv click vardo2.Receipt 402
  drv gone vardo2.Receipt 10000 || fail "receipt prompt stayed open"
  check "the cancellation went out three times" 3 "$(recorded 0600 | wc -l)"
  check "the later sale is for the same card and amount" 0000100000 "$(recorded 0500 | sed -n 2p | cut -c126-135)"
  drv click '바르도#' 203
  sleep 0.3
  swipe "$card=\r" || fail "card reader"
  drv click '바르도#' 220
  eventually_has "the simulator holds the later sale" "치료지원 월사용금액 : 120,000" results
  check "no cancellation after the later sale" 3 "$(recorded 0600 | wc -l)"
  shot 19-main-later-sale-stands '바르도#'
}

# A line that can never be answered ahead of a real one: the real one is
# confirmed, the other set aside at once, marked, and never sent.
damaged_line_set_aside() {
  echo "== faults: a damaged pending line ahead of a real one"
  logged_in_with_faults '0500 = corrupt first 1\n0600 = reject 91 first 1' || return
  swipe "$card=\r" || fail "card reader"
  drv click '바르도#' 220
  message "자동취소를 보냅니다" 10000
  eventually_has "refused cancellation kept" "자동취소가 거절 되었습니다" results
  end_terminal
  { printf '0016DAMAGEDDAMAGED12\r\n'; cat "$pending_file"; } >"$work/pending" && cp "$work/pending" "$pending_file"
  start_terminal || { fail "login window did not open again"; return; }
  login 246810
  drv wait '바르도#' 10000 || { fail "main window did not open again"; return; }
  eventually_has "the real one confirmed" "자동취소가 정상처리 되었습니다" results
  eventually_has "the title band counts the line set aside" "보류된 자동취소 1건" pending_notice
  check "the damaged line stays, marked" "0016DAMAGEDDAMAGED12 aside=undecodable" "$(tr -d '\r' <"$pending_file")"
  check "the damaged line never reached the server" 0 "$(grep -c UNDECRYPTABLE "$record" || true)"
  has "the day's log has an E line for it" "automatic cancellation set aside (undecodable)" "$(log_text | grep -a '^\[ E ')"
  shot 20-main-line-set-aside '바르도#'
  rm -f "$pending_file"
}

# A card read, a therapy chosen during the round before an approval: the
# inputs are held, and the approval carries what was clicked.
clicked_card_during_round() {
  echo "== faults: a card read during the round before an approval"
  logged_in_with_faults '0500 = lose first 1\n0600 = reject 91 first 1; delay 8000' || return
  swipe "$card=\r" || fail "card reader"
  drv click '바르도#' 220   # therapy 1: 100,000, booked, its answer lost
  message "연결할 수 없습니다" 15000
  eventually_has "refused cancellation kept" "자동취소가 거절 되었습니다" results
  eventually "pay back after the cancellation" 1 drv enabled '바르도#' 220
  drv click '바르도#' 220   # the pending cancellation first, answered after 8 s
  sleep 0.5
  check "card reader held during the round" 0 "$(drv enabled '바르도#' 204)"
  check "therapy list held during the round" 0 "$(drv enabled '바르도#' 210)"
  swipe "9410987654321098=\r" 2>/dev/null && fail "a card was read during the round" || echo "ok: no card read during the round"
  drv wait vardo2.Receipt 15000 || fail "receipt prompt did not open"
  drv click vardo2.Receipt 402
  drv gone vardo2.Receipt 10000 || fail "receipt prompt stayed open"
  approval=$(recorded 0500 | sed -n 2p)
  check "the approval carries the clicked card" "$card" "${approval:72:16}"
  check "the approval carries the clicked amount" 0000100000 "${approval:125:10}"
  check "the approval carries the clicked therapy" C01 "${approval:204:3}"
  check "inputs usable again" 1 "$(drv enabled '바르도#' 204)"
}

section() {  # NAME: runs the section; the terminal and simulator it started are stopped afterwards
  "$1" || fail "section $1 ended early"
  end_terminal
  stop_server
}
section retry_during_cancellation
section refused_then_next_start
rm -f "$pending_file"
section lost_answers_hold_the_approval
section damaged_line_set_aside
section clicked_card_during_round

if [ -s "$artifacts/receipt.bmp" ]; then convert "$artifacts/receipt.bmp" "$artifacts/17-receipt.png"; fi
echo "artifacts in $artifacts"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "vardo2 end-to-end: all checks passed"
