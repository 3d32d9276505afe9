// framediff.h - how two frames differ, told the same way by every test that
// compares frames (video memory, back buffers, pictures of the models).
//
//   framediff(got, want)         "" when the two SCREENW x SCREENH frames
//                                are equal; else how many pixels differ,
//                                their bounding box, and the first of them
//                                in reading order with both values
//   framediff(got, want, w, h)   the same for w x h frames of bytes
//
//   EXPECT_EQ(framediff(vga_memory(), want.data()), "") << "frame " << f;
// gives "3 pixels differ, within (10,4)-(12,4); the first at (10,4) is 7,
// not 32". HACKING.md's "When a frame differs" says where to look next.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform.h"

inline std::string framediff(const uint8_t *got, const uint8_t *want, int w = SCREENW, int h = SCREENH)
{
    long count = 0, first = -1;
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const long i = static_cast<long>(y) * w + x;
            if (got[i] == want[i])
                continue;
            count++;
            if (first < 0)
                first = i;
            x1 = x < x1 ? x : x1;
            x2 = x > x2 ? x : x2;
            y1 = y < y1 ? y : y1;
            y2 = y;
        }
    if (count == 0)
        return "";
    char text[160];
    std::snprintf(text, sizeof text, "%ld pixels differ, within (%d,%d)-(%d,%d); the first at (%ld,%ld) is %d, not %d",
                  count, x1, y1, x2, y2, first % w, first / w, got[first], want[first]);
    return text;
}
