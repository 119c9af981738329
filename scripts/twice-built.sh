#!/usr/bin/env bash
# Builds the shipped package of one commit twice, from two clones in two
# different folders, and compares what ships: the programs, the installation
# actions' library, the support tool, their debug files and Morvalen.msi.
# Prints the SHA-256 of each file of both builds; exits 1 when any differs.
#   twice-built.sh [--commit REV] [--work DIR] [--jobs N] [--this-checkout]
# Default: HEAD of this checkout, a fresh folder under /tmp, 2 jobs. The
# clones build without the compiler cache, so that each compiles every file.
# --this-checkout: the first build is this checkout's own build/windows-x86
# (brought up to date here; the checkout must be clean, at the commit), which
# saves one whole build. That tree must have been compiled without a compiler
# cache's base folder (CCACHE_BASEDIR): the cache hands the compiler relative
# source paths, which the debug files then hold instead of "./src/...".
#
# Both builds sign with one certificate, so their signed files can be
# compared byte for byte: MORVALEN_SIGNING_CERT and MORVALEN_SIGNING_KEY when
# set, else a throw-away one made here. The files are also compared with
# their signatures removed, which is what must match whatever the key.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
commit=HEAD work= jobs=2 this_checkout=0
while (($#)); do
  case $1 in
    --commit) commit=$2 ;; --work) work=$2 ;; --jobs) jobs=$2 ;;
    --this-checkout) this_checkout=1; shift; continue ;;
    *) echo "usage: $0 [--commit REV] [--work DIR] [--jobs N] [--this-checkout]" >&2; exit 2 ;;
  esac
  shift 2
done
commit=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
work=${work:-$(mktemp -d /tmp/morvalen-twice.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
echo "twice-built: commit $commit, in $work"

if [ -z "${MORVALEN_SIGNING_CERT:-}" ]; then
  bash "$repo/cmake/test-certificate.sh" "$work/signing" >/dev/null
  export MORVALEN_SIGNING_CERT=$work/signing/certificate.pem MORVALEN_SIGNING_KEY=$work/signing/key.pem
fi
unset SOURCE_DATE_EPOCH

# The two folders differ in depth and in name.
sources=("$work/a/morvalen" "$work/second-build/elsewhere/src")
if ((this_checkout)); then
  [ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] &&
    [ "$(git -C "$repo" rev-parse HEAD)" = "$commit" ] ||
    { echo "twice-built: $repo has changes or is not at $commit" >&2; exit 1; }
  sources[0]=$repo
fi
targets=(tollex tollink vardo2 setup_actions morvalen-tool installer)
for source in "${sources[@]}"; do
  if [ "$source" != "$repo" ]; then
    # A clone left by an earlier run in this --work folder moves to the
    # commit and its build is brought up to date, rather than made again.
    if [ -d "$source/.git" ]; then
      git -C "$source" fetch -q "$repo" "$commit"
    else
      rm -rf "$source"
      mkdir -p "$(dirname "$source")"
      git clone -q --no-checkout "$repo" "$source"
    fi
    git -C "$source" checkout -q --force --detach "$commit"
    export CCACHE_DISABLE=1
    unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
  fi
  # The signing time and the package's codes come from the commit when the
  # programs are linked and the package made: an earlier build of the tree
  # links and packs again.
  if [ -d "$source/build/windows-x86" ]; then
    (cd "$source/build/windows-x86" && rm -f installer/Morvalen.msi src/apps/tollex/Tollex.exe \
      src/apps/tollink/Tollink.exe src/apps/setup-actions/MorvalenSetup.dll src/apps/morvalen-tool/morvalen-tool.exe &&
      find . -path ./installer -prune -o -name vardo2.exe -exec rm -f {} +)
  fi
  echo "twice-built: building in $source"
  (cd "$source" &&
    cmake --preset windows-x86 -DMORVALEN_WERROR=ON -DMORVALEN_TEST_COMPILE_OPTIONS=-O1 >"$work/configure.$(basename "$source").log" &&
    cmake --build build/windows-x86 --target "${targets[@]}" -j "$jobs" >"$work/build.$(basename "$source").log" 2>&1) ||
    { echo "twice-built: the build in $source failed; see $work/build.$(basename "$source").log" >&2; exit 1; }
done

# What ships, relative to the build tree.
shipped=(installer/Morvalen.msi src/apps/tollex/Tollex.exe src/apps/tollink/Tollink.exe
  "$(cd "${sources[0]}/build/windows-x86" && find . -path ./installer -prune -o -name vardo2.exe -print | sed 's|^\./||')"
  src/apps/setup-actions/MorvalenSetup.dll src/apps/morvalen-tool/morvalen-tool.exe)
different=0
printf '%-64s  %-64s  %s\n' "SHA-256, first build" "SHA-256, second build" "file"
for file in "${shipped[@]}" $(cd "${sources[0]}/build/windows-x86/installer" && ls Morvalen-debug/* | sed 's|^|installer/|'); do
  a=${sources[0]}/build/windows-x86/$file b=${sources[1]}/build/windows-x86/$file
  sum_a=$(sha256sum "$a" | cut -d' ' -f1) sum_b=$(sha256sum "$b" 2>/dev/null | cut -d' ' -f1 || echo missing)
  printf '%s  %s  %s\n' "$sum_a" "$sum_b" "$file"
  [ "$sum_a" = "$sum_b" ] || different=1
  case $file in
    *.exe|*.dll|*.msi)
      rm -f "$work/unsigned.a" "$work/unsigned.b"  # osslsigncode never overwrites
      osslsigncode remove-signature -in "$a" -out "$work/unsigned.a" >/dev/null
      osslsigncode remove-signature -in "$b" -out "$work/unsigned.b" >/dev/null
      if ! cmp -s "$work/unsigned.a" "$work/unsigned.b"; then
        echo "  differs also with the signatures removed"
        different=1
      fi
      ;;
  esac
done
if ((different)); then
  echo "twice-built: the builds differ"
  exit 1
fi
echo "twice-built: both builds are byte for byte the same"
