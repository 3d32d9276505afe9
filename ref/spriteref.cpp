/*
 * Draws turned and scaled pictures, lays a repeated background and builds a whole bead screen from
 * the two. corners turns the picture's four corners to bound the work; refrotput then walks that
 * box and maps each screen pixel back into the picture, which leaves no holes when enlarging. A
 * Picture holds its width, its height, then its pixels row by row. Drawing goes to vmem, which
 * refbeadscreen switches for its own frame.
 */
#include "spriteref.h"

#include <cmath>

#include "drawref.h"

namespace {

// trunc toward zero; out of the int32 range saturates, NaN is 0.
long long reftrunc(double v)
{
    // NaN is the one value that differs from itself. It has to go first, since the range tests
    // below are false for it and the cast would be undefined.
    if (v != v)
        return 0;
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483648LL;
    return static_cast<long long>(std::trunc(v));
}

// Floor division by 256, spelled out rather than shifted.
long long shr8(long long v)
{
    // Division cuts toward zero, so a negative value with a remainder goes one lower: -300 gives
    // -1, then -2, while -256 stays -1.
    long long q = v / 256;
    if (v % 256 != 0 && v < 0)
        q -= 1;
    return q;
}

double refs(float scale)
{
    // A scale of 0 means full size, which also keeps refrotput from dividing by zero.
    if (scale == 0.0f)
        return 1.0;
    return scale;
}

// The four turned corners; minimum and maximum column and row.
void corners(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
             const Picture *pic, long long *minx, long long *miny, long long *maxx, long long *maxy)
{
    long long xsize = pic[0];
    long long ysize = pic[1];
    double s = refs(scale);
    // Whole 256ths: angle 0 at scale 1 gives SINE 0 and COSINE 256, and shr8 takes the 256 out
    // again after the sum.
    long long SINE = reftrunc(std::sin(static_cast<double>(ang)) * 256.0 * s);
    long long COSINE = reftrunc(std::cos(static_cast<double>(ang)) * 256.0 * s);
    // Measured from the offset, the picture's point that lands on the centre. The far corners lie
    // one past the last pixel, so the box can be slightly larger than the picture.
    long long px[4] = {-xoffset, xsize - xoffset, -xoffset, xsize - xoffset};
    long long py[4] = {-yoffset, -yoffset, ysize - yoffset, ysize - yoffset};
    for (int n = 0; n < 4; n++) {
        long long X = shr8(px[n] * COSINE - py[n] * SINE) + centerx;
        long long Y = shr8(px[n] * SINE + py[n] * COSINE) + centery;
        // The first corner sets all four bounds, which the callers pass in unset.
        if (n == 0 || X < *minx)
            *minx = X;
        if (n == 0 || X > *maxx)
            *maxx = X;
        if (n == 0 || Y < *miny)
            *miny = Y;
        if (n == 0 || Y > *maxy)
            *maxy = Y;
    }
}

long long clampll(long long v, long long lo, long long hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

} // namespace

void refrotput(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
               const Picture *pic, WriteMode mode)
{
    long long xsize = pic[0];
    long long ysize = pic[1];
    long long minx, miny, maxx, maxy;
    corners(centerx, centery, xoffset, yoffset, ang, scale, pic, &minx, &miny, &maxx, &maxy);
    // Must come before the clamping, which would turn a box wholly off the screen into a strip
    // along its edge.
    if (maxx < 0 || minx > 319 || maxy < 0 || miny > 199)
        return;
    minx = clampll(minx, 0, 319);
    maxx = clampll(maxx, 0, 319);
    miny = clampll(miny, 0, 199);
    maxy = clampll(maxy, 0, 199);
    if (mode < 0 || mode > 6)
        return;
    double s = refs(scale);
    // The way back: the angle is negated and the scale divides. At angle 0 and scale 2 COSINE2 is
    // 128, so a pixel 10 right of the centre reads 5 columns right of the offset.
    long long SINE2 = reftrunc(std::sin(-static_cast<double>(ang)) * 256.0 / s);
    long long COSINE2 = reftrunc(std::cos(-static_cast<double>(ang)) * 256.0 / s);
    for (long long y = miny; y <= maxy; y++) {
        for (long long x = minx; x <= maxx; x++) {
            long long deltax = x - centerx;
            long long deltay = y - centery;
            long long rotx = shr8(deltax * COSINE2 - deltay * SINE2) + xoffset;
            long long roty = shr8(deltax * SINE2 + deltay * COSINE2) + yoffset;
            // The box also holds pixels beside the turned picture; they are left as they were.
            if (rotx < 0 || rotx >= xsize || roty < 0 || roty >= ysize)
                continue;
            refpixel(vmem, static_cast<long>(x), static_cast<long>(y), pic[2 + roty * xsize + rotx], mode);
        }
    }
}

void refcalcrotarea(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                    const Picture *pic, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2)
{
    // Cut to the int16_t range but not to the screen, so the area may lie outside it.
    long long minx, miny, maxx, maxy;
    corners(centerx, centery, xoffset, yoffset, ang, scale, pic, &minx, &miny, &maxx, &maxy);
    *x1 = static_cast<int16_t>(clampll(minx, -32768, 32767));
    *y1 = static_cast<int16_t>(clampll(miny, -32768, 32767));
    *x2 = static_cast<int16_t>(clampll(maxx, -32768, 32767));
    *y2 = static_cast<int16_t>(clampll(maxy, -32768, 32767));
}

void referase(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xoffset, int16_t yoffset, const Picture *pic)
{
    int w = pic[0];
    int h = pic[1];
    // A zero size would make the remainders below divide by zero.
    if (w == 0 || h == 0)
        return;
    int lox = x1 < x2 ? x1 : x2, hix = x1 < x2 ? x2 : x1;
    int loy = y1 < y2 ? y1 : y2, hiy = y1 < y2 ? y2 : y1;
    lox = static_cast<int>(clampll(lox, 0, 319));
    hix = static_cast<int>(clampll(hix, 0, 319));
    loy = static_cast<int>(clampll(loy, 0, 199));
    hiy = static_cast<int>(clampll(hiy, 0, 199));
    for (int y = loy; y <= hiy; y++) {
        for (int x = lox; x <= hix; x++) {
            // The remainder keeps the sign of its dividend, so w is added and taken out again:
            // with w 8, a sum of -3 gives column 5.
            int cx = ((x + xoffset) % w + w) % w;
            int cy = ((y + yoffset) % h + h) % h;
            vmem[y * 320 + x] = pic[2 + cy * w + cx];
        }
    }
}

void refbeadscreen(uint8_t *frame, const segmenttype *segment, const Picture *segpic, const Picture *backg)
{
    // The earlier target is kept and put back at the end.
    uint8_t *const target = setvmem(frame);
    referase(0, 0, 319, 199, 0, 0, backg);
    // From the highest number down, so where beads overlap the lower one is written later. Segment
    // 0 is not drawn.
    for (int n = numsegments - 1; n >= 1; n--)
        refrotput(static_cast<int16_t>(reftrunc(segment[n].x)), static_cast<int16_t>(reftrunc(segment[n].y)),
                  segpic[0] >> 1, segpic[1] >> 1, segment[n].ang, 1.0f, segpic, 4);
    setvmem(target);
}
