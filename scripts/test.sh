#!/usr/bin/env bash
# The project's test command: installs what is missing, builds the native and
# the Windows tree, and runs every test (native, and Windows under Wine) in one
# ctest run whose summary closes the output. Exits non-zero when a test fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh --x86

# The Wine prefixes need nothing of the build: they are made while the trees
# compile (the 32-bit one, under emulation, takes about a minute alone).
. scripts/lib/private-display.sh
private_xvfb_pid= prefix_pids=()
trap 'stop_own_and_wait "${prefix_pids[@]}" "$private_xvfb_pid"
      scripts/wine-run wineserver -k 2>/dev/null || true
      scripts/wine32-run wineserver -k 2>/dev/null || true' EXIT
mkdir -p build
bash scripts/wine-prefix.sh >build/wine-prefix.log 2>&1 &
prefix_pids+=($!)
bash scripts/wine-prefix.sh --x86 >build/wine-prefix-x86.log 2>&1 &
prefix_pids+=($!)

werror=OFF
native_flags=()
windows_flags=()
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # Nobody debugs CI's native binaries: without debug information, and at
  # -O1 (its tests run no slower), the native tree compiles in a little over
  # half the time.
  native_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG")
  # The Windows trees' programs are built as they ship; their GoogleTest
  # programs' own sources at -O1, a third less compile time than -O3.
  windows_flags=(-DMORVALEN_TEST_COMPILE_OPTIONS=-O1)
fi
jobs=$(nproc)

cmake --preset native -DMORVALEN_WERROR=$werror "${native_flags[@]}" >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows -DMORVALEN_WERROR=$werror "${windows_flags[@]}" >/dev/null
cmake --build --preset windows -j "$jobs"
# The shipped programs as 32-bit x86, their package and their smoke tests
# (tests/win32: run under the emulated 32-bit Wine, so only a few).
cmake --preset windows-x86 -DMORVALEN_WERROR=$werror "${windows_flags[@]}" >/dev/null
cmake --build build/windows-x86 -j "$jobs"

for log in wine-prefix wine-prefix-x86; do
  if ! wait "${prefix_pids[0]}"; then
    echo "test: making the Wine prefix failed (build/$log.log):" >&2
    cat "build/$log.log" >&2
    exit 1
  fi
  prefix_pids=("${prefix_pids[@]:1}")
done

# Every Windows program that ends with a failure status is noted here with
# what Wine said (scripts/lib/wine-start.sh): a test that failed because Wine
# did not start a program says so there.
export MORVALEN_WINE_JOURNAL=$root/build/wine-journal.log
: >"$MORVALEN_WINE_JOURNAL"

# Windowed tests need a display; one private Xvfb serves the whole run.
start_private_xvfb

# One ctest run over the three trees, so the closing summary counts every test.
# The Windows tests form chains (each holds a lock): those that use their
# tree's prepared prefix, those that run the update programs in copies of it,
# and the card terminal's, each of several minutes; the native ones take a
# moment each. A Windows test waits for its programs most of the time (a
# chain keeps about a third of a core busy), so four run at once on two
# cores. ctest starts the costliest first, then tests of equal cost in the
# order they are listed: with the Windows trees first, the chains run side by
# side from the start and the native tests fill in.
cat > build/CTestTestfile.cmake <<CTEST
subdirs("windows-x86")
subdirs("windows")
subdirs("native")
CTEST
ctest --test-dir build --output-on-failure -j $((jobs * 2)) "$@"
