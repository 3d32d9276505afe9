/*
 * Generates the pictures, poses, pointer path and fin triangles that the benchmarks draw, and owns
 * the screen buffers they draw into. Random values come from a small generator whose state is a
 * seed passed along by pointer, so the order of the calls determines the data. makefins follows
 * the path of makepath, and makerects derives its rectangles from given poses and a picture.
 */
#include "workload.h"

#include <cmath>

#include "rotcorners.h"
#include "fintrail.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// xorshift32: the same numbers on every machine and library.
double uniform(uint32_t *seed, double lo, double hi)
{
    // The seed must not be 0, since the shifts and xors would then yield 0 on every call.
    uint32_t s = *seed;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    *seed = s;
    // Dividing by 2^32 keeps the fraction below 1, so hi itself is not reached.
    return lo + (hi - lo) * (s / 4294967296.0);
}

// The size is stored in single bytes, so it can be at most 255.
std::vector<uint8_t> newpic(int size)
{
    std::vector<uint8_t> p(2 + static_cast<size_t>(size) * size);
    p[0] = static_cast<uint8_t>(size);
    p[1] = static_cast<uint8_t>(size);
    return p;
}

int16_t trunc16(double v)
{
    // Truncates toward zero, so 10.9 becomes 10 and -3.7 becomes -3.
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

} // namespace

std::vector<uint8_t> makesprite(int size)
{
    std::vector<uint8_t> p = newpic(size);
    const double mid = (size - 1) / 2.0, radius = size / 2.0;
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++) {
            // Distance in units of the radius. For size 16 the middle is 7.5 and the radius 8: a
            // corner gives about 1.33 and stays transparent, while pixel (7, 7) is inside and gets
            // colour 71.
            const double d = std::hypot(c - mid, r - mid) / radius;
            // Lighter toward the upper left, so that every turn shows.
            const double light = std::hypot(c - mid * 0.6, r - mid * 0.6) / radius;
            p[2 + r * size + c] = d < 1 ? static_cast<uint8_t>(64 + std::lround(std::fmin(light, 1.0) * 15)) : 0;
        }
    return p;
}

std::vector<uint8_t> maketile(int size)
{
    std::vector<uint8_t> p = newpic(size);
    // Colours run from 16 to 31. At c = 3, r = 2 the sum is 9 + 10 + 1 = 20, which gives 16 + 4 =
    // 20.
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++)
            p[2 + r * size + c] = static_cast<uint8_t>(16 + (c * 3 + r * 5 + (c ^ r)) % 16);
    return p;
}

std::vector<posetype> makeposes(uint32_t seed)
{
    std::vector<posetype> poses(NFRAMES * NLINKS);
    for (posetype &p : poses) {
        // x, y and angle are drawn in this fixed order; swapping the lines would change every
        // pose.
        p.x = static_cast<int16_t>(uniform(&seed, -16, 336));
        p.y = static_cast<int16_t>(uniform(&seed, -16, 216));
        p.ang = static_cast<float>(uniform(&seed, 0, 2 * pi));
    }
    return poses;
}

std::vector<recttype> makerects(const std::vector<posetype> &poses, const uint8_t *pic, float scale)
{
    std::vector<recttype> rects(poses.size());
    for (size_t i = 0; i < poses.size(); i++) {
        recttype &r = rects[i];
        calcrotarea(poses[i].x, poses[i].y, pic[0] >> 1, pic[1] >> 1, poses[i].ang, scale, pic, &r.x1, &r.y1, &r.x2,
                    &r.y2);
    }
    return rects;
}

std::vector<pointtype> makepath(uint32_t seed)
{
    // A closed Lissajous loop, so that cycling the frames never jumps.
    const double ax = uniform(&seed, 100, 150), ay = uniform(&seed, 60, 90);
    const double phase = uniform(&seed, 0, 2 * pi);
    std::vector<pointtype> path(NFRAMES);
    // t covers one full turn in NFRAMES steps while y swings twice. The amplitudes keep x within
    // 10 to 310 and y within 10 to 190, so the path stays on the screen.
    for (int i = 0; i < NFRAMES; i++) {
        const double t = 2 * pi * i / NFRAMES;
        path[i] = {trunc16(160 + ax * std::sin(t + phase)), trunc16(100 + ay * std::sin(2 * t))};
    }
    return path;
}

std::vector<fintype> makefins(double linklen)
{
    const std::vector<pointtype> path = makepath(1);
    float x[NFINS + 1], y[NFINS + 1];
    // Point 0 is the head, and the links start in a level row to its right, linklen apart.
    for (int n = 0; n <= NFINS; n++) {
        x[n] = static_cast<float>(path[0].x + n * linklen);
        y[n] = path[0].y;
    }
    auto fin = [&](int n, uint8_t colour) {
        fintype f;
        finshape(x, y, static_cast<int16_t>(n), f.x, f.y);
        f.colour = colour;
        return f;
    };
    std::vector<fintype> fins;
    fins.reserve(NFRAMES * NFINSTEP);
    // One lap to settle the chain on the loop, then the recorded lap.
    for (int i = 0; i < 2 * NFRAMES; i++) {
        std::vector<fintype> old;
        // The old triangles are taken before any point moves, so they cover exactly what the
        // previous frame drew.
        for (int n = 1; n <= NFINS; n++)
            old.push_back(fin(n, 0));
        x[0] = path[i % NFRAMES].x;
        y[0] = path[i % NFRAMES].y;
        // Runs from the head outward because each link is pulled toward its already moved
        // predecessor. With linklen 4, a link at 110 behind one at 100 has d = 10 and lands on
        // 104.
        for (int n = 1; n <= NFINS; n++) {
            const double d = std::hypot(x[n] - x[n - 1], y[n] - y[n - 1]);
            // Points closer than one pixel are left alone, which also avoids dividing by zero.
            if (d >= 1) {
                x[n] = static_cast<float>(x[n - 1] + (x[n] - x[n - 1]) * linklen / d);
                y[n] = static_cast<float>(y[n - 1] + (y[n] - y[n - 1]) * linklen / d);
            }
        }
        if (i < NFRAMES)
            continue;
        // Each frame adds NFINSTEP entries in old, new pairs, so the old fin of link n in frame f
        // is at f * 62 + 2 * (n - 1).
        for (int n = 1; n <= NFINS; n++) {
            fins.push_back(old[n - 1]);
            fins.push_back(fin(n, static_cast<uint8_t>(31 + n)));
        }
    }
    return fins;
}

uint8_t *screenbuffer(int n)
{
    // 64000 is a multiple of 64, so aligning the array aligns each of the four screens.
    alignas(64) static uint8_t screens[4][64000];
    return screens[n];
}

void tilescreen(uint8_t *target, const uint8_t *tile)
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            target[y * 320 + x] = tile[2 + (y % tile[1]) * tile[0] + x % tile[0]];
}
