/*
 * Fills a polygon from a table with one span per row, or draws its outline directly. walk steps
 * along each edge and either sets pixels or hands the points to record, which widens the span of
 * the row; polygonsteps then writes the spans. The table starts at the topmost row of the polygon,
 * so its index is y - miny throughout, and rows off the screen are recorded as well but not
 * written.
 */
#include "polygonsteps.h"

#include <cstddef>
#include <vector>

namespace {

struct steprange {
    long x1;
    long x2;
    int doneonce;
};

long sign(long v)
{
    if (v > 0)
        return 1;
    if (v < 0)
        return -1;
    return 0;
}

void pixel(uint8_t *frame, long x, long y, uint8_t colour, int mode)
{
    if (x < 0 || x > 319 || y < 0 || y > 199)
        return;
    uint8_t &d = frame[y * 320 + x];
    if (mode == 0)
        d = colour;
    else if (mode == 1)
        d = d ^ colour;
    else if (mode == 2)
        d = d | colour;
    else if (mode == 3)
        d = d & colour;
    else if (mode == 4) {
        if (colour != 0)
            d = colour;
    } else if (mode == 5) {
        if (d == 0)
            d = colour;
    } else if (mode == 6)
        d = static_cast<uint8_t>((d + colour) % 256);
}

void record(std::vector<steprange> &range, long miny, long drawx, long drawy)
{
    steprange &r = range[drawy - miny];
    // The first point of a row sets both ends; later ones can only widen the span.
    if (r.doneonce != 0) {
        if (r.x1 > drawx)
            r.x1 = drawx;
        if (r.x2 < drawx)
            r.x2 = drawx;
    } else {
        r.x1 = drawx;
        r.x2 = drawx;
        r.doneonce = 1;
    }
    // Both ends are brought back to 0..319 after every point, so the direct write in polygonsteps
    // needs no column check. A first point at 400 leaves 319..319, and a following one at 310
    // makes it 310..319.
    if (r.x1 < 0)
        r.x1 = 0;
    if (r.x2 < 0)
        r.x2 = 0;
    if (r.x1 > 319)
        r.x1 = 319;
    if (r.x2 > 319)
        r.x2 = 319;
}

// The walk of line: records each point when `range` is given, else sets it.
void walk(uint8_t *frame, long x1, long y1, long x2, long y2, uint8_t colour, std::vector<steprange> *range, long miny)
{
    const long deltax = x2 - x1, deltay = y2 - y1;
    const long deltaxabs = deltax < 0 ? -deltax : deltax, deltayabs = deltay < 0 ? -deltay : deltay;
    const long sgndeltax = sign(deltax), sgndeltay = sign(deltay);
    long drawx = x1, drawy = y1;
    // The start point is handled before the loop, so a walk yields steps + 1 points, and an edge
    // of zero length yields exactly one.
    if (range)
        record(*range, miny, drawx, drawy);
    else
        pixel(frame, drawx, drawy, colour, 0);
    // Before each step e is at least 0 and below the longer distance, so one subtraction is
    // enough. From (0,0) to (5,2), e starts at 2 and runs 4, 6-5=1, 3, 5-5=0, 2, which puts
    // columns 1 to 5 on rows 0, 1, 1, 2, 2.
    long e = deltaxabs >= deltayabs ? deltaxabs / 2 : deltayabs / 2;
    const long steps = deltaxabs >= deltayabs ? deltaxabs : deltayabs;
    for (long i = 0; i < steps; i++) {
        if (deltaxabs >= deltayabs) {
            e = e + deltayabs;
            if (e >= deltaxabs) {
                e = e - deltaxabs;
                drawy = drawy + sgndeltay;
            }
            drawx = drawx + sgndeltax;
        } else {
            e = e + deltaxabs;
            if (e >= deltayabs) {
                e = e - deltayabs;
                drawx = drawx + sgndeltax;
            }
            drawy = drawy + sgndeltay;
        }
        if (range)
            record(*range, miny, drawx, drawy);
        else
            pixel(frame, drawx, drawy, colour, 0);
    }
}

} // namespace

void polygonsteps(uint8_t *frame, const int16_t *x, const int16_t *y, int numpoints, uint8_t colour, int mode)
{
    if (mode == 4) {
        // With a count below 1 the loop does not run, so the remainder never divides by zero.
        for (int i = 0; i < numpoints; i++)
            walk(frame, x[i], y[i], x[(i + 1) % numpoints], y[(i + 1) % numpoints], colour, nullptr, 0);
        return;
    }
    if (numpoints < 1)
        return;
    long miny = y[0], maxy = y[0];
    for (int i = 1; i < numpoints; i++) {
        if (y[i] < miny)
            miny = y[i];
        if (y[i] > maxy)
            maxy = y[i];
    }
    std::vector<steprange> range(static_cast<std::size_t>(maxy - miny + 1));
    for (steprange &r : range)
        r.doneonce = 0;
    for (int i = 0; i < numpoints; i++)
        walk(frame, x[i], y[i], x[(i + 1) % numpoints], y[(i + 1) % numpoints], colour, &range, miny);
    for (long r = miny; r <= maxy; r++) {
        if (r < 0 || r > 199)
            continue;
        // The outline is closed and moves at most one row per step, so each row from miny to maxy
        // has a recorded span here.
        for (long c = range[r - miny].x1; c <= range[r - miny].x2; c++) {
            if (mode == 0)
                frame[r * 320 + c] = colour;
            else
                pixel(frame, c, r, colour, mode);
        }
    }
}
