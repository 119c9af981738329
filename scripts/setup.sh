#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine (as root).
# Quick and silent when everything is already there.
#   setup.sh [--x86]   --x86: also what runs the 32-bit build's smoke tests
#                      (scripts/x86-world.sh: 32-bit Wine in a private root)
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libssl-dev zip unzip python3
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine wine64 fonts-wine libgnutls30 xvfb xauth locales fonts-nanum imagemagick chromium
  wixl msitools osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^ko_KR\.utf-\?8$'; then
  echo "setup: generating the ko_KR.UTF-8 locale"
  sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi

if [ "${1:-}" = --x86 ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/x86-world.sh"
fi
