#!/usr/bin/env bash
# Runs the Windows tests of the 64-bit and the 32-bit tree N times in a row
# and prints how often each test failed, and how many Windows programs Wine
# failed to start (the journal of scripts/lib/wine-start.sh). For tests that
# fail now and then: a failure that happens once in ten runs shows here.
# The trees must be built and their prefixes made (scripts/test.sh does both).
# Four tests at once, as the test command runs them.
#   soak-wine.sh [N] [CTEST-OPTION...]     N defaults to 10; options go to
#                                          ctest, e.g. -R tollex to narrow
# Each run's ctest output is kept in build/soak/run-K.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-10}
shift || true
out=$root/build/soak
rm -rf "$out"
mkdir -p "$out"
export MORVALEN_WINE_JOURNAL=$out/wine-journal.log
: >"$MORVALEN_WINE_JOURNAL"

. scripts/lib/private-display.sh
start_private_xvfb
trap 'stop_own "$private_xvfb_pid"; scripts/wine-run wineserver -k 2>/dev/null || true
      scripts/wine32-run wineserver -k 2>/dev/null || true' EXIT

trees=()
for tree in windows-x86 windows; do
  [ -f "build/$tree/CTestTestfile.cmake" ] && trees+=("subdirs(\"../$tree\")")
done
printf '%s\n' "${trees[@]}" >"$out/CTestTestfile.cmake"

for run in $(seq 1 "$runs"); do
  before=$(grep -c 'status=' "$MORVALEN_WINE_JOURNAL" || true)
  set +e
  ctest --test-dir "$out" -L wine -j 4 --output-on-failure "$@" >"$out/run-$run.log" 2>&1
  set -e
  failed=$(sed -n 's/^ *[0-9]* - \([^ ]*\) (.*)$/\1/p' "$out/run-$run.log" | sort -u)
  printf '%s\n' $failed >>"$out/failures.txt"
  after=$(grep -c 'status=' "$MORVALEN_WINE_JOURNAL" || true)
  echo "run $run: $(tail -n 20 "$out/run-$run.log" | grep -m1 'tests passed' || echo 'no summary')," \
    "failed: ${failed:-none}; starts with a failure status: $((after - before))"
done

echo
echo "failures per test over $runs runs:"
if [ -s "$out/failures.txt" ]; then sort "$out/failures.txt" | grep -v '^$' | uniq -c | sort -rn; else echo "  none"; fi
echo "empty starts (no output, started again traced): $(grep -c 'empty start' "$MORVALEN_WINE_JOURNAL" || true)"
echo "Wine's own lines about a start: $(grep -v 'empty start' "$MORVALEN_WINE_JOURNAL" | grep -c '^    ' || true) (journal: $MORVALEN_WINE_JOURNAL)"
