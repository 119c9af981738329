#!/usr/bin/env bash
# The support tool's report page from real logs: under Wine, Tollex.exe runs
# twice in a fresh installation, once with an update from the update-server
# simulator and once with no server to reach; then morvalen-tool.exe writes
# its report of those logs, headless Chromium renders the page, and the
# rendered text must tell both runs. The page, its screenshot, the rendered
# text, the table and the logs stay in the artifact folder (emptied first).
#   report_page.sh <wine-run> <Tollex.exe> <managed_sample.exe> <update-server> <morvalen-tool.exe> <script folder> <artifact folder>
set -euo pipefail
wine_run=$1 tollex=$2 sample=$3 server=$4 tool=$5 scripts=$6 artifacts=$(realpath -m "$7")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../../scripts/lib/wine-session.sh"
mkdir -p "$artifacts"
rm -rf "${artifacts:?}"/*
wine_session_begin "$here/../../.."
source "$here/installation.sh"

# One update: the card terminal's new build and its script.
case=report_update
start_server "$work/update.scenario.ini"
install "MessageOutput=0\r\nUpdateServiceUsed=1\r\n"
run_unattended
check "update run ended with 0 (was $code)" test "$code" = 0
# One failed connection, at logon as Windows starts it (a start by hand keeps
# its window open to show the failure): a port held bound that nothing listens
# on; a short time-out keeps the retries quick.
hold_unreachable_port
sed -i -e "s/^SP=.*/SP=$(b64 "$port")\r/" -e "s/^ST=.*/ST=$(b64 500)\r/" "$drive/Morvalen/Update/UpdateConfig.ini"
run_unattended " " 1 " " " "
check "failed run ended with 0 (was $code)" test "$code" = 0
cp -r "$drive/Morvalen/Update/Log" "$artifacts/logs"

case=report_page
page=$artifacts/report_page.html
set +e
"$wine_run" "$tool" report --html "$(windows_path "$page")" | tr -d '\r' >"$artifacts/report_page.table.txt"
status=$?
set -e
check "report exit 0 (was $status)" test "$status" = 0
cat "$artifacts/report_page.table.txt"

# Chromium as the page's reader would: no network, no profile of its own.
chromium_run() {
  local profile
  profile=$(mktemp -d)
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$profile" "$@" \
    2>>"$artifacts/report_page.chromium.log"
  rm -rf "$profile"
}
chromium_run --dump-dom "file://$page" >"$work/dom.html"
chromium_run --window-size=1280,1100 --screenshot="$artifacts/report_page.png" "file://$page" >/dev/null
# The rendered page's text, one element per line.
python3 - "$work/dom.html" >"$artifacts/report_page.text.txt" <<'PY'
import html.parser, sys
class Text(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.skip = 0
    def handle_starttag(self, tag, attrs):
        if tag in ("style", "title"): self.skip += 1
        if tag in ("tr", "td", "li", "p", "h1", "h2", "div", "summary", "pre", "text"): print()
    def handle_endtag(self, tag):
        if tag in ("style", "title"): self.skip -= 1
    def handle_data(self, data):
        if not self.skip: print(data, end="")
Text().feed(open(sys.argv[1], encoding="utf-8").read())
PY
text=$artifacts/report_page.text.txt
has() { grep -qF -- "$1" "$text"; }
check "rendered: two runs" has "Update runs and card terminal days"
check "rendered: the update" has "[06 바르도] updated 1.0.0.1 → 1.0.0.1, script applied"
check "rendered: the failed connection" has "Exception Error - EIdSocketError, Socket Error # 10061 Connection refused."
check "rendered: outcomes" bash -c "grep -c '^updated\$\|^failed\$' '$text' | grep -qx 2"
check "rendered: the failed run's lines" has "UpdateServer Connect Fail - Start Execute"
check "rendered: a timeline mark per run" test "$(grep -o '<rect ' "$work/dom.html" | wc -l)" = 2
check "screenshot" test -s "$artifacts/report_page.png"
exit $failed
