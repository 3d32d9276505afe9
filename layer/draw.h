// draw.h - lines and filled polygons on the drawing target (vmem).
//
//   line(0, 0, 319, 199, 15, WRITESET);                  // a diagonal, white
//   const int16_t x[] = {10, 100, 55}, y[] = {10, 10, 90};
//   if (polygon(x, y, 3, 40, WRITESET) != 0)              // no memory for its
//       return 1;                                         // span table
// Failure: polygon (and polygonkeep, polygonagain) returns 1, drawing
// nothing, when its span table cannot be had; the others cannot fail.
//
//   sgn(val)    1, -1 or 0 for the sign of val
//   line(x1, y1, x2, y2, colour, mode)
//               integer-stepped line from the first end point to the
//               second, every pixel through putpixel (clipped, write mode)
//   polygon(x, y, numpoints, colour, mode)
//               fills the polygon row by row, edges included; mode 4
//               (POLYOUTLINE) draws the outline with set lines instead. Returns 1 when the span
//               table cannot be allocated (nothing drawn), else 0. Fewer
//               than one vertex draws nothing. Any int16 vertices are safe.
//   polygonkeep(x, y, numpoints, colour, mode, &kept)
//               polygon, keeping in kept what a fill drew: the size of its
//               span table and its spans, when the table has at most
//               POLYKEPTROWS rows; else, and for an outline or a refused
//               table, kept.ysize is 0
//   polygonagain(&kept, colour, mode)
//               polygon of the vertices kept is of, from what it holds
//               (kept.ysize not 0): the same span table asked for, and
//               refused the same way, the same spans filled; no walk
//                 polykepttype k;
//                 polygonkeep(x, y, 3, 40, WRITESET, &k);
//                 if (k.ysize) polygonagain(&k, 0, WRITESET); // erases it
//   compare_range(x1, y1, x2, y2, miny, range)
//               walks one edge like line and widens the span of every row
//               it touches; records are kept clamped into 0..319
//   hline(x1, x2, y, colour, mode)
//               columns x1..x2 of row y; mode 0 is one unchecked fill and
//               needs 0 <= x1 <= x2 + 1, x2 <= 319, 0 <= y <= 199
// Plain twins: refline and refpolygon (ref/drawref.h), from the closed form
// of the walk and the row spans. Tied byte for byte by the draw fuzz target
// (its corpus replayed in the suite as fuzzcorpus_draw),
// tests/layer/polygon_test.cpp and draw_test.cpp; the short fills' vector
// path against the plain one by the TRAILS_NO_SIMD build (simd.h).
#pragma once
#include <cstdint>

#include "screen.h"

constexpr WriteMode POLYOUTLINE = 4;

struct rangetype {
    int16_t x1;
    int16_t x2;
    int8_t doneonce;
};

constexpr int POLYKEPTROWS = 48;

struct polykepttype {
    int32_t ysize;                 // rows of the span table; 0: nothing kept
    int16_t top;                   // the row of spans[0]
    int16_t first, last;           // the rows on the screen
    bool inside;                   // all its columns on the screen too
    rangetype spans[POLYKEPTROWS]; // from row top
};

int8_t sgn(int16_t val);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, WriteMode mode);
int8_t polygon(const int16_t *x, const int16_t *y, int16_t numpoints, uint8_t colour, WriteMode mode);
int8_t polygonkeep(const int16_t *x, const int16_t *y, int16_t numpoints, uint8_t colour, WriteMode mode,
                   polykepttype *kept);
int8_t polygonagain(const polykepttype *kept, uint8_t colour, WriteMode mode);
void compare_range(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t miny, rangetype *range);
void hline(int16_t x1, int16_t x2, int16_t y, uint8_t colour, WriteMode mode);
