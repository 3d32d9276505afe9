#!/usr/bin/env python3
"""Checks that a program's window shows its picture.

picture.py SHOT.ppm REF.ppm MIN: passes when at least MIN of the distinct
colours of the reference image (a picture converted through the default
palette) appear in the window screenshot, each over at least 4 pixels.
"""
import collections
import sys


def readppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * width * height]
    return collections.Counter(pixels[i:i + 3] for i in range(0, len(pixels), 3))


def main():
    shot, ref, least = readppm(sys.argv[1]), readppm(sys.argv[2]), int(sys.argv[3])
    seen = [c for c in ref if shot[c] >= 4]
    print(f"{len(seen)} of {len(ref)} reference colours in the window (need {least})")
    return 0 if len(seen) >= least else 1


if __name__ == "__main__":
    sys.exit(main())
