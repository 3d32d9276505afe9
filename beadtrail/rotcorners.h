// rotcorners.h - the fixed-point turn shared by rotput and calcrotarea.
//
//   fixfactor(f)      trunc(f) as a factor: cut toward zero, saturated to
//                     the int32 range, NaN giving 0 (a double too large for
//                     an integer must never be converted as it stands)
//   rotscale(scale)   s: `scale` widened, or 1 when it equals 0 (also -0)
//   rotrect(...)      SINE = fixfactor(sin(ang)*256*s), COSINE likewise,
//                     then the picture's four outer corners relative to
//                     the pivot, turned onto the screen: the smallest and
//                     largest column and row, not clamped.
// Work values are 64-bit: with factors of at most 2^31 and 16-bit
// coordinates no product, sum or shift can leave that range.
#pragma once
#include <cstdint>

#include "picture.h"

struct rotrecttype {
    int64_t minx, miny, maxx, maxy;
};

int32_t fixfactor(double f);
double rotscale(float scale);
rotrecttype rotrect(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                    const Picture *pic);
