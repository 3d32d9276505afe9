#include "rotput.h"

#include <algorithm>

#include "rotcorners.h"

namespace {

struct scantype {
    int64_t minx, maxx, miny, maxy;
    int64_t centerx, centery, xoffset, yoffset;
    int64_t SINE2, COSINE2;
};

// One pixel of mode MODE; `c` is read only when the mode needs it.
template <int MODE> inline void combine(uint8_t &d, const uint8_t *c)
{
    if constexpr (MODE == 0)
        d = *c;
    else if constexpr (MODE == 1)
        d ^= *c;
    else if constexpr (MODE == 2)
        d |= *c;
    else if constexpr (MODE == 3)
        d &= *c;
    else if constexpr (MODE == 4) {
        if (*c != 0)
            d = *c;
    } else if constexpr (MODE == 5) {
        if (d == 0)
            d = *c;
    } else
        d = static_cast<uint8_t>(d + *c);
}

// The rectangle is already on the screen; each screen pixel is turned back
// into the picture and combined when it lands inside.
template <int MODE> void scan(const scantype &s, const Picture *pic)
{
    const int64_t xsize = pic[0], ysize = pic[1];
    for (int64_t y = s.miny; y <= s.maxy; y++) {
        const int64_t deltay = y - s.centery;
        const int64_t deltaymulSINE2 = deltay * s.SINE2;
        const int64_t deltaymulCOSINE2 = deltay * s.COSINE2;
        uint8_t *const row = vmem + (y << 8) + (y << 6);
        for (int64_t x = s.minx; x <= s.maxx; x++) {
            const int64_t deltax = x - s.centerx;
            const int64_t rotx = ((deltax * s.COSINE2 - deltaymulSINE2) >> 8) + s.xoffset;
            const int64_t roty = ((deltax * s.SINE2 + deltaymulCOSINE2) >> 8) + s.yoffset;
            if (rotx >= 0 && rotx < xsize && roty >= 0 && roty < ysize)
                combine<MODE>(row[x], pic + 2 + roty * xsize + rotx);
        }
    }
}

} // namespace

void rotput(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
            const Picture *pic, WriteMode mode)
{
    const rotrecttype r = rotrect(centerx, centery, xoffset, yoffset, ang, scale, pic);
    // Wholly off the screen draws nothing: a scan of the nearest edge could
    // still meet the picture, since the back-turn reaches one pixel past
    // the turned corners on the left and top. Past this test each bound
    // needs clamping on one side only.
    if (r.maxx < 0 || r.minx > SCREENW - 1 || r.maxy < 0 || r.miny > SCREENH - 1)
        return;
    if (static_cast<uint8_t>(mode) > 6)
        return;
    int32_t SINE2, COSINE2;
    backfactors(ang, scale, &SINE2, &COSINE2);
    const scantype s = {std::max<int64_t>(r.minx, 0),
                        std::min<int64_t>(r.maxx, SCREENW - 1),
                        std::max<int64_t>(r.miny, 0),
                        std::min<int64_t>(r.maxy, SCREENH - 1),
                        centerx,
                        centery,
                        xoffset,
                        yoffset,
                        SINE2,
                        COSINE2};
    switch (mode) {
    case 0: scan<0>(s, pic); break;
    case 1: scan<1>(s, pic); break;
    case 2: scan<2>(s, pic); break;
    case 3: scan<3>(s, pic); break;
    case 4: scan<4>(s, pic); break;
    case 5: scan<5>(s, pic); break;
    default: scan<6>(s, pic); break;
    }
}
