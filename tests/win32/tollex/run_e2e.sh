#!/usr/bin/env bash
# Whole runs of Tollex.exe under Wine against the update-server simulator,
# driven from outside by the UI driver. Each case gets a fresh installation
# under C:\Morvalen of the prefix (the one there is kept and put back), its
# own simulator, and its screenshots in the artifact folder as PNG files.
#   run_e2e.sh <wine-run> <ui_driver.exe> <Tollex.exe> <managed_sample.exe> <update-server> <script folder> <artifact folder>
set -euo pipefail
wine_run=$1 driver=$2 tollex=$3 sample=$4 server=$5 scripts=$6 artifacts=$(realpath -m "$7")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../../scripts/lib/wine-session.sh"
mkdir -p "$artifacts"
rm -f "$artifacts"/*.bmp "$artifacts"/*.png "$artifacts"/*.log "$artifacts"/*.txt
wine_session_begin "$here/../../.."
source "$here/installation.sh"

drive_case() {
  echo "== $case"
  if ! run_ui_script "$wine_run" "$driver" "$scripts/$case.ui" "$work/$case.ui" "$artifacts/$case.log" "$artifacts"; then
    echo "FAILED: $case (driver)"; failed=1
  fi
}

# A running managed program is asked about, closed, updated and started again;
# the script edits its settings, adds a file and deletes one; the report.
case=update
start_server "$work/update.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
drive_case
check "program file replaced" cmp -s "$payload/vardo2.exe" "$drive/Morvalen/vardo2.exe"
check "INI edited" grep -q 'Port=9100' "$drive/Morvalen/Vardo_setting.ini"
check "old file deleted" test ! -e "$drive/Morvalen/old.dll"
# The upload before the update result: the settings file as it was then, and
# the log folder as a ZIP archive that unpacks; the archive is gone afterwards.
uploaded=$(ls -d "$artifacts/$case.uploads"/*/ 2>/dev/null | head -1)
check "settings file uploaded" test -s "$uploaded/UpdateConfig.ini"
check "log folder uploaded as an archive" unzip -tq "$uploaded/Log.zip"
check "upload archive removed" test ! -e "$drive/Morvalen/Update/Log.zip"
check "re-executed" bash -c "$(declare -f logged); drive='$drive'; logged | grep -q 'ReExecute - C:.Morvalen.vardo2.exe, Result='"

# Declined: the program stays and keeps its file; a second copy is refused meanwhile.
case=declined
start_server "$work/update.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
drive_case
check "program file kept" cmp -s "$sample" "$drive/Morvalen/vardo2.exe"

# Unattended: message output off, nothing running; the run ends by itself with 0.
case=unattended
start_server "$work/update.scenario.ini"
install "MessageOutput=0\r\nUpdateServiceUsed=1\r\n"
run_unattended
check "exit code 0 (was $code)" test "$code" = 0
check "program file replaced" cmp -s "$payload/vardo2.exe" "$drive/Morvalen/vardo2.exe"
check "first-use markers written" grep -q 'InitialUpdate=1' "$drive/Morvalen/Update/UpdateConfig.ini"

# First start: the question whether the service is used; Yes is stored.
case=first_start
start_server "$work/update.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=0\r\n"
drive_case
check "answer stored" grep -q 'UpdateServiceUsed=1' "$drive/Morvalen/Update/UpdateConfig.ini"

# The server is not there: the error box, the window stays until closed, exit 0.
case=no_server
hold_unreachable_port
install "MessageOutput=1\r\nUpdateServiceUsed=1\r\n" 200
drive_case

# No server and no messages: no box; the window shows the failure and stays
# open until it is closed, then exit 0.
case=no_server_silent
hold_unreachable_port
install "MessageOutput=0\r\nUpdateServiceUsed=1\r\n" 200
drive_case
check "program file kept" cmp -s "$sample" "$drive/Morvalen/vardo2.exe"
check "logged the failure" has_logged "UpdateServer Connect Fail - Common Execute"

# At logon, hidden: the connection is cut in the middle of the file. The
# program ends by itself, says why, and keeps the installed file.
case=cut_at_logon
printf '[Faults]\nR103 = cut-block 30000\n' | cat "$work/update.scenario.ini" - >"$work/cut.scenario.ini"
start_server "$work/cut.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
run_unattended " " 1 " " " "
check "exit code 0 (was $code)" test "$code" = 0
check "program file kept" cmp -s "$sample" "$drive/Morvalen/vardo2.exe"
check "logged why" has_logged "Connection Lost - Connection Closed Gracefully. In A Data Block"
check "logged the end" has_logged "Program Close - Forced Termination"

# A block of three files cut between the first and the second, at logon:
# every installed file stays as it was and no new file is left; the next
# run installs the whole block.
case=block_cut
{ cat "$work/update.scenario.ini"
  printf 'file2 = C:\\Morvalen\\Kelpa.dll | 0 | text:new library\nfile3 = C:\\Morvalen\\Help\\readme.txt | 0 | text:new readme\n'
} >"$work/block.scenario.ini"
printf '[Faults]\nR103 = cut-after-item 1\n' | cat "$work/block.scenario.ini" - >"$work/block_cut.scenario.ini"
start_server "$work/block_cut.scenario.ini"
install "MessageOutput=0\r\nUpdateServiceUsed=1\r\n"
printf 'old library' >"$drive/Morvalen/Kelpa.dll"
run_unattended " " 1 " " " "
check "exit code 0 (was $code)" test "$code" = 0
check "program file kept" cmp -s "$sample" "$drive/Morvalen/vardo2.exe"
check "library kept" test "$(cat "$drive/Morvalen/Kelpa.dll")" = "old library"
check "no file added" test ! -e "$drive/Morvalen/Help/readme.txt"
check "no new file left" bash -c "! find '$drive/Morvalen' -name '*_NewFile*' | grep -q ."
check "logged the cut" has_logged "Connection Lost - Connection Closed Gracefully. In A Data Block"
check "logged the block" has_logged "Block Not Installed(06), Installed Files Kept, Received Files Deleted = 1"
keep_log
start_server "$work/block.scenario.ini"
sed -i "s/^SP=.*\r\$/SP=$(b64 "$port")\r/" "$drive/Morvalen/Update/UpdateConfig.ini"
run_unattended
check "next run: exit code 0 (was $code)" test "$code" = 0
check "next run: program file replaced" cmp -s "$payload/vardo2.exe" "$drive/Morvalen/vardo2.exe"
check "next run: library replaced" test "$(cat "$drive/Morvalen/Kelpa.dll")" = "new library"
check "next run: file added" test "$(cat "$drive/Morvalen/Help/readme.txt" 2>/dev/null)" = "new readme"
check "next run: applied reported" grep -q "CW141" "$artifacts/$case.received.txt"

# A two-dot name left in the middle of its replacement by a power cut, with
# the journal that names it: the next start puts the old file back under its
# own name before the first request, though the server has nothing new.
case=two_dot_repair
printf '[Server]\ndevice_code = 0000004711\n' >"$work/nothing.scenario.ini"
start_server "$work/nothing.scenario.ini"
install "MessageOutput=0\r\nUpdateServiceUsed=1\r\n"
printf 'old settings' >"$drive/Morvalen/vardo2_BackUpFile.config"
printf 'new settings' >"$drive/Morvalen/vardo2_NewFile.config"
printf 'Morvalen replacement journal 1\r\nstate pending\r\nfile\t1\tC:\\Morvalen\\vardo2.exe.config\tC:\\Morvalen\\vardo2_BackUpFile.config\tC:\\Morvalen\\vardo2_NewFile.config\r\nend\r\n' \
  >"$drive/Morvalen/Update/Tollex.replacing"
run_unattended
check "exit code 0 (was $code)" test "$code" = 0
check "old file back under its own name" test "$(cat "$drive/Morvalen/vardo2.exe.config" 2>/dev/null)" = "old settings"
check "no name guessed" test ! -e "$drive/Morvalen/vardo2.config"
check "backup and new file gone" bash -c "! find '$drive/Morvalen' -name 'vardo2_*' | grep -q ."
check "journal removed" test ! -e "$drive/Morvalen/Update/Tollex.replacing"
check "logged the repair" has_logged 'Replace Repair - Restore Backup, C:\Morvalen\vardo2_BackUpFile.config -> C:\Morvalen\vardo2.exe.config'
check "nothing new from the server" bash -c "! grep -q A103 '$artifacts/$case.received.txt'"

# The run closed the running program for its update and then failed (the
# connection cut in the middle of the file): the program runs again.
case=failed_after_close
printf '[Faults]\nR103 = cut-block 30000\n' | cat "$work/update.scenario.ini" - >"$work/cut.scenario.ini"
start_server "$work/cut.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
drive_case
check "program file kept" cmp -s "$sample" "$drive/Morvalen/vardo2.exe"
check "logged why" has_logged "Connection Lost - Connection Closed Gracefully. In A Data Block"
check "re-executed" has_logged 'ReExecute - C:\Morvalen\vardo2.exe, Result='

# A file whose gzip data does not match its trailer: the old file stays and
# the report says the download failed; so does the result sent to the server.
case=damaged
sed 's/^file1 = .*/& | damaged/' "$work/update.scenario.ini" >"$work/damaged.scenario.ini"
start_server "$work/damaged.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=1\r\n"
drive_case
check "program file kept" cmp -s "$sample" "$drive/Morvalen/vardo2.exe"
check "logged the mismatch" has_logged "gzip trailer does not match the data"
check "download error sent" grep -q "CW146" "$artifacts/$case.received.txt"

# One file of 300 MB in an unattended run: it goes to disk as it arrives and
# is installed whole, byte for byte what the simulator generated.
case=large_file
large_size=314572800
printf '[Server]\ndevice_code = 0000004711\n\n[Program 6]\nupdate_id = 1001\nupdate_perm = 1\nmain_name = vardo2.exe\nget_code = 0000\nfile1 = C:\\Morvalen\\Data\\large.bin | 0 | generated:%s\n' \
  "$large_size" >"$work/large.scenario.ini"
start_server "$work/large.scenario.ini"
install "MessageOutput=0\r\nUpdateServiceUsed=1\r\n"
run_unattended
check "exit code 0 (was $code)" test "$code" = 0
check "installed whole" bash -c "'$server' --generate $large_size | cmp -s - '$drive/Morvalen/Data/large.bin'"
check "no new file left" test ! -e "$drive/Morvalen/Data/large_NewFile.bin"
check "applied reported" grep -q "CW141" "$artifacts/$case.received.txt"
check "logged the size" has_logged "314,572,800"
rm -f "$drive/Morvalen/Data/large.bin"

# The service is switched off: a start without arguments ends at once, before
# the window shows, with nothing else done: no start line, no logon entry, no
# old service client moved, no shortcut.
case=service_not_used
start_server "$work/update.scenario.ini"
install "MessageOutput=1\r\nUpdateServiceUsed=2\r\nAutoStartRegType=1\r\n"
sed -i 's/^Code=4\r$/Code=3\r/' "$drive/Morvalen/Update/UpdateConfig.ini"
printf 'old service client' >"$drive/Morvalen/Update/Selvane.exe"
run_unattended
check "exit code 0 (was $code)" test "$code" = 0
check "no start line" not_logged "Program Start"
check "old service client kept" test -e "$drive/Morvalen/Update/Selvane.exe"
check "switch code kept" grep -q $'^Code=3\r$' "$drive/Morvalen/Update/UpdateConfig.ini"
check "no shortcut" bash -c "! find '$drive/users' -name '*.lnk' | grep -q ."
check "nothing sent to the server" test ! -s "$artifacts/$case.received.txt"

keep_log
screenshots_to_png "$artifacts"
ls "$artifacts"
exit $failed
