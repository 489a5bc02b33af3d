#!/usr/bin/env bash
# Builds the web edition's module on Debian: the libraries once into the cache
# (build_libraries.sh), then velmora_web.js and velmora_web.wasm into build/web/web.
# `./build.sh web` runs this; `./build.sh web test` also compares it with the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh web
mapfile -t libraries < <(web/build_libraries.sh)
cmake --preset web -DVELMORA_WEB_LIBRARIES="$(IFS=';'; echo "${libraries[*]}")" >/dev/null
cmake --build --preset web --parallel "$(nproc)"
