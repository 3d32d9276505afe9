#!/usr/bin/env bash
# Remakes the menu icons, data/icons/SIZE/{beadtrail,fintrail}.png, from
# frames of the programs themselves recorded with trailrec; needs
# ImageMagick.   tools/makeicons.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target trailrec
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One frame from the middle of a settled circle of each program.
for prog in beadtrail fintrail; do
    "$build/tools/trailrec" "$prog" --path circle --frames 96 --skip 192 -o "$work/$prog.gif"
    convert "$work/$prog.gif" -coalesce "$work/$prog-%02d.png"
done
# fintrail: the chain cut out of its black screen, squared; beadtrail: the
# middle of the screen, where the circle runs over the tiles.
convert "$work/fintrail-30.png" -trim +repage "$work/fintrail-cut.png"
side=$(identify -format '%[fx:max(w,h)+8]' "$work/fintrail-cut.png")
convert "$work/fintrail-cut.png" -background black -gravity center -extent "${side}x${side}" "$work/fintrail.png"
convert "$work/beadtrail-30.png" -gravity center -crop 180x180+0+0 +repage "$work/beadtrail.png"

for size in 16 24 32 48 64 128 256; do
    mkdir -p "data/icons/$size"
    for prog in beadtrail fintrail; do
        convert "$work/$prog.png" -filter Lanczos -resize "${size}x${size}" -strip "data/icons/$size/$prog.png"
    done
done
ls data/icons/*/
