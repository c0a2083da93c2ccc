#!/usr/bin/env bash
# Builds the program once more, in its own build folder, against a local
# HTTPS server and a test key, for the end-to-end tests of updates:
#   scripts/update-test-build.sh BUILD_DIR JOBS
# The fixtures (a certificate authority and a server certificate for
# 127.0.0.1, an unencrypted minisign key pair, the server's port) are made
# once, in BUILD_DIR/update-fixtures; the build then only follows the sources.
set -euo pipefail
dir="$1"
jobs="${2:-3}"
fixtures="$dir/update-fixtures"
mkdir -p "$fixtures"

if [[ ! -s "$fixtures/port" ]]; then
  ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  openssl req -x509 "${ec[@]}" -keyout "$fixtures/ca.key" -out "$fixtures/ca.pem" -days 3650 \
    -subj /CN=TavroUpdateTestCA 2>/dev/null
  openssl req "${ec[@]}" -keyout "$fixtures/server.key" -out "$fixtures/server.csr" \
    -subj /CN=127.0.0.1 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\n' > "$fixtures/ext"
  openssl x509 -req -in "$fixtures/server.csr" -CA "$fixtures/ca.pem" -CAkey "$fixtures/ca.key" \
    -CAcreateserial -out "$fixtures/server.pem" -days 3650 -extfile "$fixtures/ext" 2>/dev/null
  minisign -G -W -f -p "$fixtures/minisign.pub" -s "$fixtures/minisign.key" >/dev/null
  # A port free now, fixed in this build: the tests serve the manifest there.
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' \
    > "$fixtures/port"
fi

port="$(cat "$fixtures/port")"
key="$(tail -n 1 "$fixtures/minisign.pub")"
cmake -S native -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  "-DTAVRO_UPDATE_ENDPOINT=https://127.0.0.1:$port/{{target}}/{{arch}}/{{current_version}}" \
  "-DTAVRO_UPDATE_PUBLIC_KEY=$key" "-DTAVRO_UPDATE_CA_FILE=$(realpath "$fixtures/ca.pem")" >/dev/null
cmake --build "$dir" -j "$jobs" --target tavro
