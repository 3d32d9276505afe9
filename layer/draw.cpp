#include "draw.h"

#include <cstdlib>
#include <cstring>

#include "platform.h"

// Differences of two int16 coordinates need 17 bits, so walks keep their
// working values in int: for end points near the screen this is the same
// 16-bit stepping, and far-apart end points cannot overflow.

int8_t sgn(int16_t val)
{
    return val > 0 ? 1 : (val < 0 ? -1 : 0);
}

namespace {

int sign(int v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Visits the points of the walk from (x1, y1) to (x2, y2) in order, the
// first end point first; shared by line and the edge walk.
template <typename Visit>
void walk(int x1, int y1, int x2, int y2, Visit visit)
{
    const int deltax = x2 - x1, deltay = y2 - y1;
    const int deltaxabs = std::abs(deltax), deltayabs = std::abs(deltay);
    const int sgndeltax = sign(deltax), sgndeltay = sign(deltay);
    int drawx = x1, drawy = y1;
    visit(drawx, drawy);
    if (deltaxabs >= deltayabs) {
        int e = deltaxabs / 2;
        for (int i = 0; i < deltaxabs; i++) {
            e += deltayabs;
            if (e >= deltaxabs) {
                e -= deltaxabs;
                drawy += sgndeltay;
            }
            drawx += sgndeltax;
            visit(drawx, drawy);
        }
    } else {
        int e = deltayabs / 2;
        for (int i = 0; i < deltayabs; i++) {
            e += deltaxabs;
            if (e >= deltayabs) {
                e -= deltayabs;
                drawx += sgndeltax;
            }
            drawy += sgndeltay;
            visit(drawx, drawy);
        }
    }
}

void record(rangetype &r, int drawx)
{
    const int16_t x = static_cast<int16_t>(drawx);
    if (r.doneonce) {
        if (r.x1 > x) r.x1 = x;
        if (r.x2 < x) r.x2 = x;
    } else {
        r.x1 = r.x2 = x;
        r.doneonce = 1;
    }
    if (r.x1 < 0) r.x1 = 0;
    if (r.x2 < 0) r.x2 = 0;
    if (r.x1 > SCREENW - 1) r.x1 = SCREENW - 1;
    if (r.x2 > SCREENW - 1) r.x2 = SCREENW - 1;
}

} // namespace

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, WriteMode mode)
{
    walk(x1, y1, x2, y2, [&](int x, int y) {
        putpixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, mode);
    });
}

void compare_range(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t miny, rangetype *range)
{
    walk(x1, y1, x2, y2, [&](int x, int y) { record(range[y - miny], x); });
}

void hline(int16_t x1, int16_t x2, int16_t y, uint8_t colour, WriteMode mode)
{
    if (mode == 0) {
        if (x2 >= x1)
            std::memset(vmem + (y << 8) + (y << 6) + x1, colour, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    for (int c = x1; c <= x2; c++)
        putpixel(static_cast<int16_t>(c), y, colour, mode);
}

int8_t polygon(const int16_t *x, const int16_t *y, int16_t numpoints, uint8_t colour, WriteMode mode)
{
    if (mode == 4) {
        for (int i = 0; i < numpoints; i++) {
            const int j = (i + 1) % numpoints;
            line(x[i], y[i], x[j], y[j], colour, 0);
        }
        return 0;
    }
    // A fill takes its first row range from vertex 0; with no vertex there
    // is nothing to fill.
    if (numpoints < 1)
        return 0;
    int16_t miny = y[0], maxy = y[0];
    for (int i = 1; i < numpoints; i++) {
        if (y[i] < miny) miny = y[i];
        if (y[i] > maxy) maxy = y[i];
    }
    const int ysize = maxy - miny + 1;
    auto *range = static_cast<rangetype *>(dos_alloc(sizeof(rangetype) * static_cast<size_t>(ysize)));
    if (!range)
        return 1;
    for (int k = 0; k < ysize; k++)
        range[k].doneonce = 0;
    for (int i = 0; i < numpoints; i++) {
        const int j = (i + 1) % numpoints;
        compare_range(x[i], y[i], x[j], y[j], miny, range);
    }
    for (int r = miny; r <= maxy; r++)
        if (r >= 0 && r <= SCREENH - 1)
            hline(range[r - miny].x1, range[r - miny].x2, static_cast<int16_t>(r), colour, mode);
    dos_free(range);
    return 0;
}
