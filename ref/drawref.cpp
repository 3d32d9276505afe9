/*
 * Draws pixels, lines and polygons by computing each point outright instead of carrying an error
 * term. refwalk lists the points of a line without clipping; refline sends them to refpixel, the
 * one place that clips and writes, while the filling part of refpolygon only uses them to find the
 * extent of each row.
 */
#include "drawref.h"

#include <algorithm>
#include <cstdlib>
#include <climits>

void refpixel(uint8_t *frame, long x, long y, uint8_t colour, int mode)
{
    if (x < 0 || x >= 320 || y < 0 || y >= 200)
        return;
    uint8_t &d = frame[y * 320 + x];
    switch (mode) {
    case 0: d = colour; break;
    case 1: d = d ^ colour; break;
    case 2: d = d | colour; break;
    case 3: d = d & colour; break;
    case 4:
        if (colour != 0)
            d = colour;
        break;
    case 5:
        if (d == 0)
            d = colour;
        break;
    // The sum wraps within a byte: 250 + 10 gives 4.
    case 6: d = static_cast<uint8_t>((d + colour) % 256); break;
    default: break;
    }
}

refpoints refwalk(long x1, long y1, long x2, long y2)
{
    const long dx = x2 - x1, dy = y2 - y1;
    const long ax = std::labs(dx), ay = std::labs(dy);
    const long sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const long A = std::max(ax, ay), B = std::min(ax, ay);
    refpoints points;
    points.reserve(static_cast<size_t>(A + 1));
    for (long k = 0; k <= A; k++) {
        // From (0,0) to (4,1), A is 4 and B is 1, so k = 0..4 gives (k + 2) / 4 = 0, 0, 1, 1, 1. A
        // line of one point has A = 0 and must skip the division.
        const long side = A == 0 ? 0 : (k * B + A / 2) / A;
        if (ax >= ay)
            points.emplace_back(x1 + k * sx, y1 + side * sy);
        else
            points.emplace_back(x1 + side * sx, y1 + k * sy);
    }
    return points;
}

void refline(uint8_t *frame, long x1, long y1, long x2, long y2, uint8_t colour, int mode)
{
    for (const auto &p : refwalk(x1, y1, x2, y2))
        refpixel(frame, p.first, p.second, colour, mode);
}

void refpolygon(uint8_t *frame, const int16_t *x, const int16_t *y, int n, uint8_t colour, int mode)
{
    if (n < 1)
        return;
    if (mode == 4) {
        // The remainder closes the outline from the last point to the first. Mode 0 is passed on,
        // so colour 0 is drawn too.
        for (int i = 0; i < n; i++)
            refline(frame, x[i], y[i], x[(i + 1) % n], y[(i + 1) % n], colour, 0);
        return;
    }
    const long top = *std::min_element(y, y + n), bottom = *std::max_element(y, y + n);
    // Per row the leftmost and rightmost walked column; lo > hi: not walked.
    std::vector<std::pair<long, long>> rows(static_cast<size_t>(bottom - top + 1), {LONG_MAX, LONG_MIN});
    for (int i = 0; i < n; i++) {
        for (const auto &p : refwalk(x[i], y[i], x[(i + 1) % n], y[(i + 1) % n])) {
            auto &r = rows.at(static_cast<size_t>(p.second - top));
            r = {std::min(r.first, p.first), std::max(r.second, p.first)};
        }
    }
    for (long row = std::max(top, 0L); row <= std::min(bottom, 199L); row++) {
        const auto &r = rows[static_cast<size_t>(row - top)];
        // Clamping both ends keeps a span that lies wholly off one side: columns -20..-5 become
        // 0..0 and still colour one pixel.
        for (long c = std::clamp(r.first, 0L, 319L); c <= std::clamp(r.second, 0L, 319L); c++)
            refpixel(frame, c, row, colour, mode);
    }
}
