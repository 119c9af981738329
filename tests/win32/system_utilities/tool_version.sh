#!/usr/bin/env bash
# morvalen-tool version FILE prints the file's version and its SHA-256, the
# same digest as sha256sum finds.
#   tool_version.sh <wine-run> <morvalen-tool.exe> <FILE> <version>
set -euo pipefail
wine_run=$1 tool=$2 file=$3 version=$4
expected=$(printf '%s\nSHA-256 %s' "$version" "$(sha256sum "$file" | cut -d' ' -f1)")
found=$("$wine_run" "$tool" version "Z:$file" | tr -d '\r')
if [ "$found" != "$expected" ]; then
  printf 'FAILED: expected\n%s\nfound\n%s\n' "$expected" "$found"
  exit 1
fi
