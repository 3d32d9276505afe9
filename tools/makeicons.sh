#!/usr/bin/env bash
# Remakes the menu icons, data/icons/SIZE/<program>.png for every program
# of the table, from frames of the programs themselves recorded with
# trailrec; needs ImageMagick.   tools/makeicons.sh [BUILD_DIR]   (default: build)
#
# From 32 pixels up an icon is a settled circle of the chain, scaled down;
# at 16 and 24 that would blur a dozen links into a few pixels, so those
# show two or three links, cut from the picture at twice the icon's size
# and halved, each icon pixel the mean of four picture pixels.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target trailrec
programs=$(cut -d' ' -f1 "$build/programs.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# frame PROG PATH FRAME: that frame of a recording, 320x240, as a PNG.
frame() {
    "$build/tools/trailrec" "$1" --path "$2" --frames $(($3 + 1)) -o "$work/rec.gif"
    convert "$work/rec.gif" -coalesce -background black -alpha remove "$work/rec-%d.png"
    mv "$work/rec-$3.png" "$work/$1-$(basename "$2").png"
    rm -f "$work"/rec*
}

# A straight run up and to the left, after which the links trail down and
# to the right of the pointer in a line.
for i in $(seq 0 180); do echo "$((300 - i)) $((190 - (i * 3 + 2) / 5))"; done >"$work/line"
for prog in $programs; do
    frame "$prog" circle 30
    # Without cuts of its own below, a program's icons are the middle of
    # its picture.
    convert "$work/$prog-circle.png" -gravity center -crop 180x180+0+0 +repage "$work/$prog-big.png"
    convert "$work/$prog-circle.png" -gravity center -crop 48x48+0+0 +repage "$work/$prog-24.png"
    convert "$work/$prog-circle.png" -gravity center -crop 32x32+0+0 +repage "$work/$prog-16.png"
done
frame beadtrail "$work/line" 180

# The square around fintrail's fins centred on their centre of mass, so
# that the arc sits in the middle of the icon.
read -r cx cy half < <(convert "$work/fintrail-circle.png" -colorspace gray -threshold 0 txt:- |
    awk -F'[,: ]+' 'BEGIN { n = 0 } /^[0-9]/ && /#FFFFFF/ { x[n] = $1; y[n] = $2; sx += $1; sy += $2; n++ }
        END { cx = int(sx / n + 0.5); cy = int(sy / n + 0.5); r = 0
              for (i = 0; i < n; i++) { d = x[i] - cx; if (d < 0) d = -d; if (d > r) r = d
                                        d = y[i] - cy; if (d < 0) d = -d; if (d > r) r = d }
              print cx, cy, r + 4 }')
convert "$work/fintrail-circle.png" -background black -extent "$((2 * half))x$((2 * half))+$((cx - half))+$((cy - half))" \
    "$work/fintrail-big.png"
# The small cuts: the head's end of fintrail's arc, where it runs across
# the icon with most colours; beadtrail's first links.
convert "$work/fintrail-circle.png" -crop 48x48+81+36 +repage "$work/fintrail-24.png"
convert "$work/fintrail-circle.png" -crop 32x32+92+42 +repage "$work/fintrail-16.png"
convert "$work/beadtrail-line.png" -crop 48x48+135+104 +repage "$work/beadtrail-24.png"
convert "$work/beadtrail-line.png" -crop 32x32+139+109 +repage "$work/beadtrail-16.png"

for size in 16 24 32 48 64 128 256; do
    mkdir -p "data/icons/$size"
    for prog in $programs; do
        if [ "$size" -le 24 ]; then
            convert "$work/$prog-$size.png" -filter box -resize "${size}x${size}" -strip "data/icons/$size/$prog.png"
        else
            convert "$work/$prog-big.png" -filter Lanczos -resize "${size}x${size}" -strip "data/icons/$size/$prog.png"
        fi
    done
done
ls data/icons/*/
