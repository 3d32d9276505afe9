#!/usr/bin/env bash
# Remakes the README's and the page's pictures, docs/<program>.gif for
# every program of the table, with trailrec.
#   tools/makepictures.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target trailrec
rec=$build/tools/trailrec
mkdir -p docs
# trailrec runs the loops that let the chain settle first, so that the
# GIFs loop without a jump. beadtrail's tiles show best along a figure 8.
for prog in $(cut -d' ' -f1 "$build/programs.txt"); do
    path=circle
    [ "$prog" = beadtrail ] && path=figure8
    "$rec" "$prog" --path "$path" --frames 96 -o "docs/$prog.gif"
    ls -l "docs/$prog.gif"
done
