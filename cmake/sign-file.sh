#!/usr/bin/env bash
# Signs a program, library or package in place (Authenticode, SHA-256):
#   sign-file.sh --source DIR --test-signing DIR FILE
# With MORVALEN_SIGNING_CERT and MORVALEN_SIGNING_KEY naming a certificate
# (PEM or DER, with its chain) and its private key, with those: a release.
# Without them, with the build tree's throw-away test certificate, and the
# output says so. MORVALEN_SIGNING_TIMESTAMP_URL, when set, has a time-stamp
# server countersign (a release signature then outlives its certificate).
#
# The signing time is the source's commit time (SOURCE_DATE_EPOCH when set),
# so that one key signs one file the same way on every build.
set -euo pipefail
source= test_signing=
while (($# > 1)); do
  case $1 in
    --source) source=$2 ;; --test-signing) test_signing=$2 ;;
    *) break ;;
  esac
  shift 2
done
file=${1:?usage: sign-file.sh --source DIR --test-signing DIR FILE}
if [ -n "${MORVALEN_SIGNING_CERT:-}" ] || [ -n "${MORVALEN_SIGNING_KEY:-}" ]; then
  cert=${MORVALEN_SIGNING_CERT:?MORVALEN_SIGNING_KEY is set, MORVALEN_SIGNING_CERT is not}
  key=${MORVALEN_SIGNING_KEY:?MORVALEN_SIGNING_CERT is set, MORVALEN_SIGNING_KEY is not}
else
  cert=$test_signing/certificate.pem key=$test_signing/key.pem
  echo "sign-file: $(basename "$file") signed with the throw-away test certificate (MORVALEN_SIGNING_CERT and MORVALEN_SIGNING_KEY not set): not for release"
fi
when=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 0)}
timestamp=()
[ -z "${MORVALEN_SIGNING_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$MORVALEN_SIGNING_TIMESTAMP_URL")
signed=$file.signing
rm -f "$signed"
osslsigncode sign -h sha256 -certs "$cert" -key "$key" -n Morvalen -time "$when" "${timestamp[@]}" \
  -in "$file" -out "$signed" >/dev/null
mv "$signed" "$file"
