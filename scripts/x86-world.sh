#!/usr/bin/env bash
# Sets up, once, what runs the 32-bit Windows build here (as root): these
# machines' kernels cannot run 32-bit code, so 32-bit Wine runs in a private
# i386 Debian 12 root under user-mode emulation. Nothing 32-bit is installed
# on the machine itself: the system's Wine stays 64-bit only, so other
# prefixes do not start a 32-bit set-up under emulation.
#   build/x86-world/qemu-i386   the emulator (qemu 10 from Debian 13: qemu 7.2 of
#                               Debian 12 does not give 32-bit Wine the addresses it
#                               asks for, and Wine then spends hours reserving memory)
#   build/x86-world/root        wine32 with its libraries, Korean fonts and the
#                               ko_KR.UTF-8 locale, unpacked from the Debian 12
#                               i386 packages (no package scripts run)
# and registers the emulator for i386 programs with the kernel (binfmt_misc,
# entry "morvalen-i386"). scripts/wine32-run runs a program in that world.
# Quick when everything is there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
world=$(cd "$here/.." && pwd)/build/x86-world
root=$world/root
mkdir -p "$world"

# apt_private DIR ARCH SUITES: apt options for an index and cache of their own
# under DIR, for one architecture, leaving the system's apt alone.
apt_private() {
  local dir=$1 arch=$2
  shift 2
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts"
  : >"$dir/sources.list"
  local suite
  for suite in "$@"; do echo "deb http://deb.debian.org/debian$suite main" >>"$dir/sources.list"; done
  touch "$dir/status"
  apt_options=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts"
    -o "Dir::Etc::Preferences=$dir/preferences" -o "Dir::Etc::PreferencesParts=$dir/parts"
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o "Dir::State::status=$dir/status"
    -o "APT::Architecture=$arch" -o "APT::Architectures::=$arch" -o APT::Install-Recommends=0
    -o Acquire::Languages=none -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update -qq
}

if [ ! -x "$world/qemu-i386" ]; then
  echo "x86-world: fetching the i386 emulator"
  apt_private "$world/apt-amd64" amd64 " trixie"
  (cd "$world/apt-amd64" && apt-get "${apt_options[@]}" download qemu-user >/dev/null)
  dpkg-deb --fsys-tarfile "$world"/apt-amd64/qemu-user_*.deb | tar -x -O ./usr/bin/qemu-i386 >"$world/qemu-i386.part"
  chmod +x "$world/qemu-i386.part"
  mv "$world/qemu-i386.part" "$world/qemu-i386"
  rm -rf "$world/apt-amd64"
fi

binfmt=/proc/sys/fs/binfmt_misc
mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt"
# One entry for the machine; one registered from another checkout serves as well.
if [ ! -e "$binfmt/morvalen-i386" ]; then
  # F: the kernel opens the emulator now, so it also serves inside the root.
  printf '%s' ":morvalen-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$world/qemu-i386:F" \
    >"$binfmt/register"
fi

if [ ! -f "$root/.morvalen-ready" ]; then
  echo "x86-world: unpacking 32-bit Wine into $root"
  apt_private "$world/apt-i386" i386 " bookworm" " bookworm-updates" "-security bookworm-security"
  # wine32 and what its X11 driver loads when present, a shell for its
  # wineserver script, Korean fonts.
  apt-get "${apt_options[@]}" install --download-only -y -qq wine32 dash fonts-nanum libxrender1 libxrandr2 \
    libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3 >/dev/null
  rm -rf "$root"
  mkdir -p "$root/usr/bin" "$root/usr/sbin" "$root/usr/lib" "$root/etc" "$root/root" "$root/tmp" "$root/proc" \
    "$root/dev" "$root/sys"
  for dir in bin sbin lib; do ln -s "usr/$dir" "$root/$dir"; done
  for deb in "$world"/apt-i386/cache/archives/*.deb; do
    dpkg-deb --fsys-tarfile "$deb" | tar -x --keep-directory-symlink -C "$root"
  done
  ln -sf dash "$root/usr/bin/sh"
  # What the package script of libwine does: Wine takes the system's zlib as
  # one of its own libraries, marked as a builtin.
  for mingw in i686:i386 x86_64:x86_64; do
    in=$(echo "$root/usr/${mingw%%:*}-w64-mingw32/lib/"zlib*.dll)
    out=$root/usr/lib/i386-linux-gnu/wine/${mingw#*:}-windows/$(basename "$in")
    { head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } >"$out"
  done
  printf 'root:x:0:0:root:/root:/bin/sh\n' >"$root/etc/passwd"
  printf 'root:x:0:\n' >"$root/etc/group"
  # The machine's /etc/hosts is bound in when a program runs (scripts/wine32-run):
  # names are looked up there first, as on the machine.
  printf 'passwd: files\ngroup: files\nhosts: files dns\n' >"$root/etc/nsswitch.conf"
  # The machine's compiled locales (ko_KR.UTF-8 among them, scripts/setup.sh)
  # serve the same C library version in the root.
  mkdir -p "$root/usr/lib/locale"
  cp /usr/lib/locale/locale-archive "$root/usr/lib/locale/"
  rm -rf "$world/apt-i386"
  touch "$root/.morvalen-ready"
fi
