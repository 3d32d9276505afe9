#include "rotput.h"

#include <algorithm>

#include "rotcorners.h"
#include "rotruns.h"

// Each row finds its run of pixels inside the picture (rotruns.h), and
// each pixel of a run costs two additions and a table look-up, with no test.

namespace {

// One pixel of mode MODE. The tests of modes 4 and 5 pick a value rather
// than skip a store: transparent pixels come and go along a row too
// irregularly for a branch.
template <int MODE> inline void combine(uint8_t &d, uint8_t c)
{
    if constexpr (MODE == WRITESET)
        d = c;
    else if constexpr (MODE == WRITEXOR)
        d ^= c;
    else if constexpr (MODE == WRITEOR)
        d |= c;
    else if constexpr (MODE == WRITEAND)
        d &= c;
    else if constexpr (MODE == WRITEKEYED) {
        const uint8_t old = d;
        d = c ? c : old;
    } else if constexpr (MODE == WRITEUNDER) {
        const uint8_t old = d;
        d = old ? old : c;
    } else
        d = static_cast<uint8_t>(d + c);
}

struct scantype {
    scanareatype w;
    const uint8_t *rows[256];
};

// The picture pixel that two coordinate words point at.
inline uint8_t texel(const scantype &s, uint64_t u, uint64_t v)
{
    return s.rows[v >> 56][u >> 56];
}

template <int MODE> void scan(const scantype &s, const axistype &u, const axistype &v)
{
    runstype runs;
    findruns(s.w, u, v, &runs);
    const uint64_t du = stepword(u), dv = stepword(v);
    uint8_t *const target = vmem;
    for (int64_t i = 0; i <= s.w.maxy - s.w.miny; i++) {
        if (runs.count[i] <= 0)
            continue;
        uint8_t *d = target + runs.first[i];
        uint8_t *const end = d + runs.count[i];
        uint64_t pu = runs.u[i], pv = runs.v[i];
        if (runs.count[i] & 1) {
            combine<MODE>(*d++, texel(s, pu, pv));
            pu += du;
            pv += dv;
        }
        // Two pixels a turn, each with words of its own: fewer steps and
        // additions per pixel.
        uint64_t qu = pu + du, qv = pv + dv;
        for (; d != end; d += 2, pu += 2 * du, pv += 2 * dv, qu += 2 * du, qv += 2 * dv) {
            combine<MODE>(d[0], texel(s, pu, pv));
            combine<MODE>(d[1], texel(s, qu, qv));
        }
    }
}

} // namespace

void rotput(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
            const Picture *pic, WriteMode mode)
{
    int32_t SINE, COSINE, SINE2, COSINE2;
    rotfactors(ang, scale, &SINE, &COSINE, &SINE2, &COSINE2);
    const rotrecttype r = rotrect(centerx, centery, xoffset, yoffset, SINE, COSINE, pic);
    // Wholly off the screen draws nothing: a scan of the nearest edge could
    // still meet the picture, since the back-turn reaches one pixel past
    // the turned corners on the left and top. Past this test each bound
    // needs clamping on one side only.
    if (r.maxx < 0 || r.minx > SCREENW - 1 || r.maxy < 0 || r.miny > SCREENH - 1)
        return;
    if (static_cast<uint8_t>(mode) > 6)
        return;
    const int64_t xsize = pic[0], ysize = pic[1];
    if (xsize == 0 || ysize == 0)
        return;
    scantype s;
    s.w = {std::max<int64_t>(r.minx, 0), std::min<int64_t>(r.maxx, SCREENW - 1), std::max<int64_t>(r.miny, 0),
           std::min<int64_t>(r.maxy, SCREENH - 1), centerx};
    for (int64_t row = 0; row < ysize; row++)
        s.rows[row] = pic + 2 + row * xsize;
    // With t = x - centerx and deltay = y - centery, the back-turn is
    //   rotx = floor((t*COSINE2 + 256*xoffset - deltay*SINE2) / 256)
    //   roty = floor((t*SINE2 + 256*yoffset + deltay*COSINE2) / 256)
    // (a >> 8 plus the offset, as the rule has it): per axis k is t's
    // factor, ma the rest at the first row, and dm its change per row, as
    // deltay grows by 1.
    const int64_t deltay = s.w.miny - centery;
    const axistype u = newaxis(COSINE2, 256 * xoffset - deltay * SINE2, -static_cast<int64_t>(SINE2), xsize);
    const axistype v = newaxis(SINE2, 256 * yoffset + deltay * COSINE2, COSINE2, ysize);
    switch (mode) {
    case WRITESET: scan<WRITESET>(s, u, v); break;
    case WRITEXOR: scan<WRITEXOR>(s, u, v); break;
    case WRITEOR: scan<WRITEOR>(s, u, v); break;
    case WRITEAND: scan<WRITEAND>(s, u, v); break;
    case WRITEKEYED: scan<WRITEKEYED>(s, u, v); break;
    case WRITEUNDER: scan<WRITEUNDER>(s, u, v); break;
    default: scan<WRITEADD>(s, u, v); break;
    }
}
