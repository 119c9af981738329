#!/usr/bin/env bash
# A throw-away code signing certificate for this build tree, so that a tree
# without the release certificate still signs what it builds:
#   test-certificate.sh FOLDER    FOLDER/certificate.pem and FOLDER/key.pem
# Never for release: nothing trusts it, and its key lies open in the tree.
set -euo pipefail
folder=$1
mkdir -p "$folder"
openssl req -x509 -newkey rsa:3072 -nodes -sha256 -days 3650 -subj "/O=Morvalen/CN=Morvalen test signing (not for release)" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$folder/key.pem.new" -out "$folder/certificate.pem.new" 2>/dev/null
mv "$folder/key.pem.new" "$folder/key.pem"
mv "$folder/certificate.pem.new" "$folder/certificate.pem"
echo "test-certificate: made a throw-away signing certificate in $folder (not for release)"
