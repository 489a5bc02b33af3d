#!/usr/bin/env bash
# The head measure on the calibration bench: frames the people (scripts/calibration_bench.sh,
# about 5 minutes) into a kept folder, then measures crown, eye line and chin against dlib's
# landmarks and the person's mask and tries the head bounds on the photos.
#   scripts/head_bench.sh [PHOTOS_DIR] [HMIN,HMAX,CMIN,CMAX]
# An existing PHOTOS_DIR/heads.tsv is reused. The held-apart people take no part in choosing
# the bounds or the box shares; the tables show them apart.
set -euo pipefail
cd "$(dirname "$0")/.."
photos=${1:-build/default/head_bench_photos}
bounds=${2:-0.58,0.81,0.005,0.17}
held=franz,willis,group2008_001322_a,group2008_002470_b,group2008_002506_b,group2009_004587_b

if [ ! -f "$photos/heads.tsv" ]; then
    mkdir -p "$photos"
    VELMORA_BENCH_PHOTOS=$(realpath "$photos") scripts/calibration_bench.sh >/dev/null
fi
cmake --build build/default --target measure_heads --parallel 2 >/dev/null
build/default/tools/measure_heads "$photos" data/setting.ini --held "$held" --bounds "$bounds" \
    --tsv build/default/head_bench.tsv --time
