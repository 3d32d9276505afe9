#!/usr/bin/env bash
# Remakes the README's pictures, docs/beadtrail.gif and docs/fintrail.gif,
# with trailrec.   tools/makepictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target trailrec
rec=$build/tools/trailrec
mkdir -p docs
# trailrec runs the loops that let the chain settle first, so that the
# GIFs loop without a jump.
"$rec" beadtrail --path figure8 --frames 96 -o docs/beadtrail.gif
"$rec" fintrail --path circle --frames 96 -o docs/fintrail.gif
ls -l docs/beadtrail.gif docs/fintrail.gif
