#include "rotcorners.h"

#include <algorithm>
#include <cmath>

namespace {

double rotscale(float scale)
{
    return scale == 0.0f ? 1.0 : static_cast<double>(scale);
}

} // namespace

int32_t fixfactor(double f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483648.0)
        return INT32_MAX;
    if (f <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

void turnfactors(float ang, float scale, int32_t *SINE, int32_t *COSINE)
{
    const double a = ang, s = rotscale(scale);
    *SINE = fixfactor(std::sin(a) * 256.0 * s);
    *COSINE = fixfactor(std::cos(a) * 256.0 * s);
}

void backfactors(float ang, float scale, int32_t *SINE2, int32_t *COSINE2)
{
    const double a = ang, s = rotscale(scale);
    *SINE2 = fixfactor(std::sin(-a) * 256.0 / s);
    *COSINE2 = fixfactor(std::cos(-a) * 256.0 / s);
}

rotrecttype rotrect(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                    const Picture *pic)
{
    int32_t SINE, COSINE;
    turnfactors(ang, scale, &SINE, &COSINE);
    const int64_t xsize = pic[0], ysize = pic[1];
    const int64_t px[4] = {-xoffset, xsize - xoffset, -xoffset, xsize - xoffset};
    const int64_t py[4] = {-yoffset, -yoffset, ysize - yoffset, ysize - yoffset};
    rotrecttype r{};
    for (int n = 0; n < 4; n++) {
        // >> of a negative value is arithmetic here: it rounds toward minus
        // infinity, as the turn requires.
        const int64_t X = ((px[n] * COSINE - py[n] * SINE) >> 8) + centerx;
        const int64_t Y = ((px[n] * SINE + py[n] * COSINE) >> 8) + centery;
        if (n == 0) {
            r = {X, Y, X, Y};
            continue;
        }
        r.minx = std::min(r.minx, X);
        r.maxx = std::max(r.maxx, X);
        r.miny = std::min(r.miny, Y);
        r.maxy = std::max(r.maxy, Y);
    }
    return r;
}
