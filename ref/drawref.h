// drawref.h - plain versions of the layer's pixel, line and polygon rules.
//
// They draw into a frame of their own (64000 bytes, pixel (x, y) at
// y*320 + x), never through vmem, and share no code with the layer:
//   refpixel(frame, x, y, colour, mode)     clipped write by WriteMode
//   refwalk(x1, y1, x2, y2)                 the points of a line, in order,
//                                           from the closed form: pixel k is
//                                           k steps along the longer axis and
//                                           floor((k*B + floor(A/2)) / A)
//                                           along the shorter one
//   refline(frame, x1, y1, x2, y2, colour, mode)
//   refpolygon(frame, x, y, n, colour, mode) fill (each row from its leftmost
//                                           to its rightmost walked column,
//                                           clamped to 0..319), or outline in
//                                           set mode when mode is 4; n < 1
//                                           draws nothing
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

using refpoints = std::vector<std::pair<long, long>>;

void refpixel(uint8_t *frame, long x, long y, uint8_t colour, int mode);
refpoints refwalk(long x1, long y1, long x2, long y2);
void refline(uint8_t *frame, long x1, long y1, long x2, long y2, uint8_t colour, int mode);
void refpolygon(uint8_t *frame, const int16_t *x, const int16_t *y, int n, uint8_t colour, int mode);
