// rotcorners.h - the fixed-point turn shared by rotput and calcrotarea,
// and the extent of a turned picture.
//
//   fixfactor(f)    trunc(f) as a factor: cut toward zero, saturated to the
//                   int32 range, NaN giving 0 (a double too large for an
//                   integer must never be converted as it stands)
//   turnfactors(ang, scale, &SINE, &COSINE)
//                   trunc(sin(ang) * 256 * s), trunc(cos(ang) * 256 * s)
//   backfactors(ang, scale, &SINE2, &COSINE2)
//                   trunc(sin(-ang) * 256 / s), trunc(cos(-ang) * 256 / s)
//                   where s is `scale`, or 1 when it equals 0 (also -0);
//                   all in double precision with the C library's sin and
//                   cos (a quicker sine settles most factors exactly).
//   rotfactors(ang, scale, &SINE, &COSINE, &SINE2, &COSINE2)
//                   all four at once
//   rotrect(centerx, centery, xoffset, yoffset, SINE, COSINE, pic)
//                   the picture's four outer corners relative to the
//                   pivot, turned onto the screen: the smallest and largest
//                   column and row, not clamped.
//   calcrotarea(centerx, centery, xoffset, yoffset, ang, scale, pic,
//               &x1, &y1, &x2, &y2)
//                   The rectangle (x1 <= x2, y1 <= y2, both ends included,
//                   not clamped to the screen) that rotput scans for the
//                   same first seven arguments: rotrect with the forward
//                   factors, saturated to 16 bits. It holds every pixel
//                   rotput may change. Draws nothing. Plain twin:
//                   refcalcrotarea (ref/spriteref.h), tied by the sprite
//                   fuzz target (fuzzcorpus_sprite) and rotput_test.
// Work values are 64-bit: with factors within int32 and 16-bit coordinates
// no product, sum or shift can leave that range.
#pragma once
#include <cstdint>

#include "picture.h"

struct rotrecttype {
    int64_t minx, miny, maxx, maxy;
};

int32_t fixfactor(double f);
void turnfactors(float ang, float scale, int32_t *SINE, int32_t *COSINE);
void backfactors(float ang, float scale, int32_t *SINE2, int32_t *COSINE2);
void rotfactors(float ang, float scale, int32_t *SINE, int32_t *COSINE, int32_t *SINE2, int32_t *COSINE2);
rotrecttype rotrect(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, int32_t SINE, int32_t COSINE,
                    const Picture *pic);
void calcrotarea(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                 const Picture *pic, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2);
