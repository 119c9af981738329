#!/usr/bin/env bash
# The project's test command: installs what is missing, builds the native and
# the Windows tree, and runs every test (native, and Windows under Wine) in one
# ctest run whose summary closes the output. Exits non-zero when a test fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh --x86

werror=OFF
native_flags=()
if [ "${CI:-}" = "true" ]; then
  werror=ON
  # Nobody debugs CI's native binaries: without debug information, and at
  # -O1 (its tests run no slower), the native tree compiles in a little over
  # half the time.
  native_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG")
fi
jobs=$(nproc)

cmake --preset native -DMORVALEN_WERROR=$werror "${native_flags[@]}" >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows -DMORVALEN_WERROR=$werror >/dev/null
cmake --build --preset windows -j "$jobs"
# The shipped programs as 32-bit x86, their package and their smoke tests
# (tests/win32: run under the emulated 32-bit Wine, so only a few).
cmake --preset windows-x86 -DMORVALEN_WERROR=$werror >/dev/null
cmake --build build/windows-x86 -j "$jobs"

bash scripts/wine-prefix.sh
bash scripts/wine-prefix.sh --x86

# Windowed tests need a display; one private Xvfb serves the whole run.
. scripts/lib/private-display.sh
start_private_xvfb
trap 'kill $private_xvfb_pid 2>/dev/null || true; scripts/wine-run wineserver -k 2>/dev/null || true
      scripts/wine32-run wineserver -k 2>/dev/null || true' EXIT

# One ctest run over the three trees, so the closing summary counts every test.
cat > build/CTestTestfile.cmake <<CTEST
subdirs("native")
subdirs("windows")
subdirs("windows-x86")
CTEST
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
