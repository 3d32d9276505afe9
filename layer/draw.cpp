#include "draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "simd.h"

#if TRAILS_SSE2
#include <emmintrin.h>
#endif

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
template <typename Visit> void walk(int x1, int y1, int x2, int y2, Visit visit)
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
        if (r.x1 > x)
            r.x1 = x;
        if (r.x2 < x)
            r.x2 = x;
    } else {
        r.x1 = r.x2 = x;
        r.doneonce = 1;
    }
    if (r.x1 < 0)
        r.x1 = 0;
    if (r.x2 < 0)
        r.x2 = 0;
    if (r.x1 > SCREENW - 1)
        r.x1 = SCREENW - 1;
    if (r.x2 > SCREENW - 1)
        r.x2 = SCREENW - 1;
}

// n bytes of value c as a few fixed-size stores (overlapping where n is not
// a multiple): the spans of a small polygon are too short for a library
// call to pay.
inline void fillrun(uint8_t *d, uint8_t c, int n)
{
#if TRAILS_SSE2
    // Up to 16 bytes as one 16-byte read and write, the bytes past the run
    // written back as they were: the length of a fin's row is as good as
    // random, and testing it would cost more than the fill. The last 15
    // bytes of the target take the way below, so nothing past it is read.
    if (static_cast<unsigned>(n - 1) < 16 && d <= vmem + SCREENSIZE - 16) {
        const __m128i inrun = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)),
                                             _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(d),
            _mm_or_si128(_mm_and_si128(inrun, _mm_set1_epi8(static_cast<char>(c))), _mm_andnot_si128(inrun, old)));
        return;
    }
#endif
    const uint64_t c8 = 0x0101010101010101u * c;
    if (n >= 8) {
        for (; n > 8; n -= 8, d += 8)
            std::memcpy(d, &c8, 8);
        std::memcpy(d + n - 8, &c8, 8);
    } else if (n >= 4) {
        std::memcpy(d, &c8, 4);
        std::memcpy(d + n - 4, &c8, 4);
    } else if (n >= 2) {
        std::memcpy(d, &c8, 2);
        std::memcpy(d + n - 2, &c8, 2);
    } else if (n == 1) {
        *d = c;
    }
}

// Widens a span table record to hold columns lo..hi, lo <= hi; or, for an
// edge that meets every row of the table once (SET), starts it there.
template <bool SET = false> inline void widen(rangetype &r, int lo, int hi)
{
    if constexpr (SET) {
        r = {static_cast<int16_t>(lo), static_cast<int16_t>(hi), 1};
    } else {
        r.x1 = static_cast<int16_t>(std::min<int>(r.x1, lo));
        r.x2 = static_cast<int16_t>(std::max<int>(r.x2, hi));
    }
}

// The rows of an edge with more steps across than down (A = |dx| > 0
// steps, B = |dy| > 0 rows), going the way of SX (1 or -1): row j holds
// the steps from k_j = ceil((j*A - floor(A/2)) / B), k_0 = 0, to
// k_(j+1) - 1, the last row up to step A; with k_j*B + rr = j*A -
// floor(A/2) + B - 1 the next quotient comes by adding A. The row's last
// step is tracked as a column, and the next row starts one column on.
template <bool SET, int SX> void shallowedge(int x1, int x2, int ax, int ay, int sy, rangetype *r)
{
    const int q = ax / ay, rem = ax % ay;
    const int k = (ax - ax / 2 + ay - 1) / ay;
    int rr = (ax - ax / 2 + ay - 1) % ay, a = x1, b = x1 + (k - 1) * SX;
    for (int j = 0; j < ay; j++, r += sy) {
        if constexpr (SX > 0)
            widen<SET>(*r, a, b);
        else
            widen<SET>(*r, b, a);
        a = b + SX;
        const int r2 = rr + rem - ay, stay = r2 >> 31;
        b += (q + 1 + stay) * SX;
        rr = r2 + (ay & stay);
    }
    widen<SET>(*r, std::min(a, x2), std::max(a, x2));
}

// What the walk of one edge adds to the span table (unclamped), row by row
// rather than point by point, from the closed form of the walk: point k of
// A = max(|dx|, |dy|) steps lies floor((k*B + floor(A/2)) / A) steps along
// the shorter axis, B = min(|dx|, |dy|). The quotients go row by row, and
// each carry is a mask (the sign of the overshoot, shifted down) rather
// than a branch, as it comes and goes with the slope.
template <bool SET> void spanedge(int x1, int y1, int x2, int y2, int miny, rangetype *range)
{
    const int ax = std::abs(x2 - x1), ay = std::abs(y2 - y1), sx = sign(x2 - x1), sy = sign(y2 - y1);
    rangetype *r = range + (y1 - miny);
    if (ay == 0) {
        widen<SET>(*r, std::min(x1, x2), std::max(x1, x2));
    } else if (ax >= ay) {
        if (sx > 0)
            shallowedge<SET, 1>(x1, x2, ax, ay, sy, r);
        else
            shallowedge<SET, -1>(x1, x2, ax, ay, sy, r);
    } else {
        // One point a row.
        int x = x1, e = ay / 2;
        for (int j = 0; j <= ay; j++, r += sy) {
            widen<SET>(*r, x, x);
            const int e2 = e + ax - ay, stay = e2 >> 31;
            x += sx & ~stay;
            e = e2 + (ay & stay);
        }
    }
}

// The set-mode fill of rows first..last from their spans at `span`, each
// span clamped to the screen unless all lie on it (INSIDE).
template <bool INSIDE> void setspans(const rangetype *span, int first, int last, uint8_t colour)
{
    uint8_t *row = vmem + (first << 8) + (first << 6);
    for (int r = first; r <= last; r++, span++, row += SCREENW) {
        const int x1 = INSIDE ? span->x1 : std::clamp<int>(span->x1, 0, SCREENW - 1);
        const int x2 = INSIDE ? span->x2 : std::clamp<int>(span->x2, 0, SCREENW - 1);
        fillrun(row + x1, colour, x2 - x1 + 1);
    }
}

// Rows first..last of a fill, each span clamped to the screen; set mode is
// hline's fill, without the call, and spans of a polygon whose columns all
// lie on the screen (inside) need no clamping.
void drawspans(const rangetype *range, int miny, int first, int last, uint8_t colour, WriteMode mode, bool inside)
{
    const rangetype *span = range + (first - miny);
    if (mode == WRITESET) {
        if (inside)
            setspans<true>(span, first, last, colour);
        else
            setspans<false>(span, first, last, colour);
        return;
    }
    for (int r = first; r <= last; r++, span++)
        hline(std::clamp<int16_t>(span->x1, 0, SCREENW - 1), std::clamp<int16_t>(span->x2, 0, SCREENW - 1),
              static_cast<int16_t>(r), colour, mode);
}

} // namespace

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour, WriteMode mode)
{
    walk(x1, y1, x2, y2,
         [&](int x, int y) { putpixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, mode); });
}

void compare_range(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t miny, rangetype *range)
{
    walk(x1, y1, x2, y2, [&](int x, int y) { record(range[y - miny], x); });
}

void hline(int16_t x1, int16_t x2, int16_t y, uint8_t colour, WriteMode mode)
{
    if (mode == WRITESET) {
        fillrun(vmem + (y << 8) + (y << 6) + x1, colour, x2 - x1 + 1);
        return;
    }
    for (int c = x1; c <= x2; c++)
        putpixel(static_cast<int16_t>(c), y, colour, mode);
}

int8_t polygon(const int16_t *x, const int16_t *y, int16_t numpoints, uint8_t colour, WriteMode mode)
{
    return polygonkeep(x, y, numpoints, colour, mode, nullptr);
}

int8_t polygonkeep(const int16_t *x, const int16_t *y, int16_t numpoints, uint8_t colour, WriteMode mode,
                   polykepttype *kept)
{
    if (kept)
        kept->ysize = 0;
    if (mode == POLYOUTLINE) {
        for (int i = 0; i < numpoints; i++) {
            const int j = (i + 1) % numpoints;
            line(x[i], y[i], x[j], y[j], colour, WRITESET);
        }
        return 0;
    }
    // A fill takes its first row range from vertex 0; with no vertex there
    // is nothing to fill.
    if (numpoints < 1)
        return 0;
    int16_t miny = y[0], maxy = y[0], minx = x[0], maxx = x[0];
    for (int i = 1; i < numpoints; i++) {
        miny = std::min(miny, y[i]), maxy = std::max(maxy, y[i]);
        minx = std::min(minx, x[i]), maxx = std::max(maxx, x[i]);
    }
    // Every point of an edge's walk lies between its ends' columns.
    const bool inside = minx >= 0 && maxx <= SCREENW - 1;
    const int ysize = maxy - miny + 1;
    auto *range = static_cast<rangetype *>(dos_alloc(sizeof(rangetype) * static_cast<size_t>(ysize)));
    if (!range)
        return 1;
    // A fill small enough to keep is walked into the kept record itself;
    // its span table is asked for all the same, as its refusal is the
    // fill's.
    const bool keep = kept && ysize <= POLYKEPTROWS;
    rangetype *const table = keep ? kept->spans : range;
    // The same spans as compare_range's, found more cheaply: clamping keeps
    // order, so each row's leftmost and rightmost point are clamped once,
    // at the end, rather than after every point; and the extremes start
    // at the far ends of the 16-bit range, so no flag is needed, as every
    // row receives a point. An edge from the top row to the bottom one (a
    // triangle always has one) meets every row exactly once: walked first,
    // it starts the rows instead. The order of the widenings is free.
    int whole = -1;
    for (int i = 0; i < numpoints && whole < 0; i++) {
        const int j = i + 1 == numpoints ? 0 : i + 1;
        if (std::min(y[i], y[j]) == miny && std::max(y[i], y[j]) == maxy)
            whole = i;
    }
    if (whole < 0) {
        for (int k = 0; k < ysize; k++)
            table[k] = {INT16_MAX, INT16_MIN, 1};
    } else {
        const int j = whole + 1 == numpoints ? 0 : whole + 1;
        spanedge<true>(x[whole], y[whole], x[j], y[j], miny, table);
    }
    for (int i = 0; i < numpoints; i++) {
        const int j = i + 1 == numpoints ? 0 : i + 1;
        if (i != whole)
            spanedge<false>(x[i], y[i], x[j], y[j], miny, table);
    }
    const int first = std::max<int>(miny, 0), last = std::min<int>(maxy, SCREENH - 1);
    drawspans(table, miny, first, last, colour, mode, inside);
    if (keep) {
        kept->ysize = ysize;
        kept->top = miny;
        kept->first = static_cast<int16_t>(first);
        kept->last = static_cast<int16_t>(last);
        kept->inside = inside;
    }
    dos_free(range);
    return 0;
}

int8_t polygonagain(const polykepttype *kept, uint8_t colour, WriteMode mode)
{
    // The span table is asked for as the fill that was kept asked for it.
    void *table = dos_alloc(sizeof(rangetype) * static_cast<size_t>(kept->ysize));
    if (!table)
        return 1;
    drawspans(kept->spans, kept->top, kept->first, kept->last, colour, mode, kept->inside);
    dos_free(table);
    return 0;
}
