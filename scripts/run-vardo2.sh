#!/usr/bin/env bash
# Starts the card terminal vardo2.exe under Wine against the approval-server
# simulator on a free loopback port: the example scenario's test store and card
# holders, the key file beside Krypel.dll, the terminal's settings pointing at
# the simulator. Expects both trees built (scripts/run.sh --vardo2 builds them
# first).
#
# With a display the terminal is yours until you close it. Without one, one
# demonstration is driven from outside on a private Xvfb and the script ends
# by itself: log in, read a card, pay (the simulator gives the first approval
# no answer, so the terminal cancels it automatically after ten seconds), pay
# again and print the receipt into an image. Then it prints what the simulator
# received, the result lines, and where the screenshots and the receipt image
# are. Each step is bounded; a step that fails ends the run with status 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$root/build/windows/approval-bin
server=$root/build/native/tools/approval-server/approval-server
wine_run=$root/scripts/wine-run
shared_prefix=${WINEPREFIX:-$root/build/windows/wineprefix}
out=$root/build/run-vardo2
shots=$out/screenshots
receipt=$out/receipt.bmp
work=$(mktemp -d)
pids=()
demo=0
. "$root/scripts/lib/vardo2-driving.sh"
. "$root/scripts/lib/wine-session.sh"  # helpers only
cleanup() {
  stop_own "${pids[@]}"
  # Whatever the run started in its own prefix ends with it.
  [ "${WINEPREFIX:-}" = "$out/prefix" ] && { /usr/lib/wine/wineserver -k 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
# The terminal runs in a Wine prefix of its own, copied from the project's and
# kept after the run (its log and settings, to look at): tests that share the
# project's prefix never meet this terminal or its settings.
kept_prefix_begin "$out" "$shared_prefix"
mkdir -p "$shots"
drive=$WINEPREFIX/drive_c

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  start_server "$root/tools/approval-server/example-scenario.ini"
  write_terminal_settings "$drive" "$port" http://127.0.0.1:9
  echo "run: approval-server simulator on 127.0.0.1:$port"
  echo "run: log in with business number 1234567890 and authentication number 246810;"
  echo "     the card reader takes keystrokes such as 9410123456781234= followed by Enter"
  echo "run: receipts are drawn into $receipt"
  VARDO2_RECEIPT_BITMAP="Z:${receipt//\//\\}" "$wine_run" "$bin/vardo2.exe"
  echo "run: requests the simulator received:"
  tr -d '\r' <"$record" | cut -c1-80
  exit 0
fi

demo=1
start_private_xvfb
pids+=("$private_xvfb_pid")
# Driven from outside, the terminal runs on the X display itself.
terminal_off_virtual_desktop "$wine_run"
rm -f "$drive/Morvalen/Vardo_pending_cancel.txt"
{
  cat "$root/tools/approval-server/example-scenario.ini"
  printf '\n[Faults]\n; the first approval gets no answer: the terminal cancels it automatically\n0500 = silent first 1\n'
} >"$work/demo.ini"
start_server "$work/demo.ini"
write_terminal_settings "$drive" "$port" http://127.0.0.1:9
echo "run: no display; a demonstration of vardo2.exe runs on Xvfb $DISPLAY, driven from outside"
echo "run: approval-server simulator on 127.0.0.1:$port (the first approval gets no answer)"

status=0
step() { echo "-- $*"; }
failed() { echo "run: demonstration step failed: $*" >&2; status=1; }
# contains_within SECONDS NEEDLE: the result list shows NEEDLE within SECONDS.
contains_within() {
  for _ in $(seq $(($1 * 2))); do
    results | grep -qF -- "$2" && return 0
    sleep 0.5
  done
  return 1
}
demonstrate() {
  step "start and log in as the test store (1234567890 / 246810)"
  start_terminal || { failed "the login window did not open"; return; }
  shot 01-login vardo2.Login
  login 246810
  drv wait '바르도#' 10000 || { failed "the main window did not open"; return; }
  shot 02-main-after-login '바르도#'
  step "read card 9410123456781234"
  swipe '9410123456781234=\r' 03-card-reader || { failed "the card reader"; return; }
  contains_within 10 "카드정보조회가 정상처리" || { failed "no card information"; return; }
  shot 04-card-read '바르도#'
  step "pay 100,000 won for 언어치료: no answer comes; after ten seconds the terminal says so"
  drv click '바르도#' 220
  local box
  box=$(answer_message 20000 05-timeout-message) || { failed "no time-out message"; return; }
  echo "   message box \"$(head -n 1 <<<"$box")\": $(tail -n +2 <<<"$box" | tr '\n' ' ')"
  step "the automatic cancellation of that approval goes out and is confirmed"
  contains_within 20 "자동취소가 정상처리 되었습니다" || { failed "the cancellation was not confirmed"; return; }
  results | sed 's/^/   | /'
  shot 06-cancellation-confirmed '바르도#'
  step "pay again: approved; the receipt is printed into an image"
  for _ in $(seq 20); do [ "$(drv enabled '바르도#' 220)" = 1 ] && break; sleep 0.5; done
  drv click '바르도#' 220
  drv wait vardo2.Receipt 10000 || { failed "no receipt question"; return; }
  shot 07-receipt-question vardo2.Receipt
  drv click vardo2.Receipt 401
  drv gone vardo2.Receipt 10000 || { failed "the receipt question stayed open"; return; }
  for _ in $(seq 20); do [ -s "$receipt" ] && break; sleep 0.5; done
  [ -s "$receipt" ] || { failed "no receipt image"; return; }
  convert "$receipt" "$out/receipt.png"
  shot 08-main-approved '바르도#'
  echo "== result lines"
  results | sed 's/^/  | /'
  end_terminal
}
set +e  # each step reports its own failure
demonstrate
set -e

echo "== what the approval-server simulator received (card numbers shortened here)"
while IFS= read -r line; do
  case ${line:4:4} in
    0100) echo "  0100 login            business number ${line:40:10}" ;;
    0200) echo "  0200 card inquiry     card ${line:72:8}****${line:84:4}" ;;
    0500) echo "  0500 approval         card ${line:72:8}****${line:84:4}  amount ${line:125:10}  therapy ${line:204:3}" ;;
    0600) echo "  0600 cancellation     card ${line:72:8}****${line:84:4}  amount ${line:125:10}  kind ${line:194:1}" ;;
    0700) echo "  0700 balance inquiry  card ${line:72:8}****${line:84:4}" ;;
    *) echo "  ${line:0:60}" ;;
  esac
done < <(tr -d '\r' <"$record")
echo "== where to look"
echo "screenshots:   $shots"
echo "receipt image: $out/receipt.png"
echo "terminal log:  $(ls "$drive"/Morvalen/Log/*.log 2>/dev/null | tail -1)"
cp "$record" "$out/requests.txt" 2>/dev/null || true
echo "simulator:     $out/requests.txt (every request as received)"
if [ $status = 0 ]; then echo "run: demonstration complete"; else echo "run: demonstration incomplete" >&2; fi
exit $status
