#!/usr/bin/env bash
# Builds the web edition on Debian: the libraries once into the cache (build_libraries.sh), then
# velmora_web.js and velmora_web.wasm, and the folder of static files a web server serves
# (build/web/site, the page with the module, settings, cascade and artwork) and its zip
# (build/web/velmora-web.zip).
# `./build.sh web` runs this; `./build.sh web test` also compares it with the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh web
mapfile -t libraries < <(web/build_libraries.sh)
cmake --preset web -DVELMORA_WEB_LIBRARIES="$(IFS=';'; echo "${libraries[*]}")" >/dev/null
cmake --build --preset web --parallel "$(nproc)"
