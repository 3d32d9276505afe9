#include "erase.h"

#include <algorithm>
#include <utility>

#include "rotcorners.h"
#include "screen.h"

namespace {

// Corners that do not fit 16 bits saturate, so the rectangle still holds
// everything rotput scans.
int16_t fit16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

int16_t clampto(int16_t v, int16_t hi)
{
    return std::clamp<int16_t>(v, 0, hi);
}

// A remainder in 0..size-1 also for negative n, so negative offsets keep
// the tiling going and read only inside the picture.
int tilemod(int n, int size)
{
    const int r = n % size;
    return r < 0 ? r + size : r;
}

} // namespace

void calcrotarea(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                 const Picture *pic, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2)
{
    int32_t SINE, COSINE;
    turnfactors(ang, scale, &SINE, &COSINE);
    const rotrecttype r = rotrect(centerx, centery, xoffset, yoffset, SINE, COSINE, pic);
    *x1 = fit16(r.minx);
    *y1 = fit16(r.miny);
    *x2 = fit16(r.maxx);
    *y2 = fit16(r.maxy);
}

void erase(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xoffset, int16_t yoffset, const Picture *pic)
{
    const int xpicsize = pic[0], ypicsize = pic[1];
    if (xpicsize == 0 || ypicsize == 0)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 = clampto(x1, SCREENW - 1);
    x2 = clampto(x2, SCREENW - 1);
    y1 = clampto(y1, SCREENH - 1);
    y2 = clampto(y2, SCREENH - 1);
    for (int y = y1; y <= y2; y++) {
        const uint8_t *const tilerow = pic + 2 + tilemod(y + yoffset, ypicsize) * xpicsize;
        uint8_t *const row = vmem + (y << 8) + (y << 6);
        for (int x = x1; x <= x2; x++)
            row[x] = tilerow[tilemod(x + xoffset, xpicsize)];
    }
}
