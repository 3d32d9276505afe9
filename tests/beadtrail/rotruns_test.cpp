// The rows' runs four rows at a time against a row at a time, on the axes
// rotput makes for random poses: every array, every row, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "rotruns.h"

namespace {

// The seed is fixed, so a run repeats its cases. Both tests draw from this one generator, so the
// second test's cases depend on whether the first ran before it.
std::mt19937 rng(20261222);

int64_t uniform(int64_t lo, int64_t hi)
{
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

// Mostly the factors of scales near 1, also 0 (a quarter turn), tiny ones
// and the int32 ends of huge and tiny scales.
int64_t factor()
{
    const int64_t k = uniform(0, 9);
    if (k < 5)
        return uniform(-256, 256);
    if (k < 7)
        return uniform(-1, 1);
    if (k < 8)
        return uniform(-100000, 100000);
    // The two ends mirror each other, so the negated SINE2 that randomcase passes on still fits in
    // 32 bits.
    return uniform(0, 1) ? INT32_MAX : -INT32_MAX;
}

int16_t coordinate(int64_t lo, int64_t hi)
{
    return static_cast<int16_t>(uniform(0, 9) < 8 ? uniform(lo, hi) : uniform(INT16_MIN, INT16_MAX));
}

struct casetype {
    scanareatype w;
    axistype u, v;
    std::string text;
};

casetype randomcase()
{
    const int64_t SINE2 = factor(), COSINE2 = factor(), xsize = uniform(1, 255), ysize = uniform(1, 255);
    const int16_t centerx = coordinate(-60, 380), centery = coordinate(-60, 260);
    const int16_t xoffset = coordinate(-5, xsize + 5), yoffset = coordinate(-5, ysize + 5);
    const int64_t x1 = uniform(0, 319), x2 = uniform(0, 319), y1 = uniform(0, 199), y2 = uniform(0, 199);
    casetype c;
    // Sorting the two draws keeps minx <= maxx and miny <= maxy, so a window has at least one
    // pixel.
    c.w = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), centerx};
    const int64_t deltay = c.w.miny - centery;
    // The second argument is the coordinate in 1/256 pixel at column centerx of the window's top
    // row; the third is its change per row, as deltay grows by one. With SINE2 0, COSINE2 256 and
    // xoffset 10 it starts at 2560 and gains 256, one picture pixel, per column.
    c.u = newaxis(COSINE2, 256 * xoffset - deltay * SINE2, -SINE2, xsize);
    c.v = newaxis(SINE2, 256 * yoffset + deltay * COSINE2, COSINE2, ysize);
    c.text = "SINE2 " + std::to_string(SINE2) + " COSINE2 " + std::to_string(COSINE2) + " size " +
             std::to_string(xsize) + "x" + std::to_string(ysize) + " centre " + std::to_string(centerx) + "," +
             std::to_string(centery) + " offset " + std::to_string(xoffset) + "," + std::to_string(yoffset) +
             " window " + std::to_string(c.w.minx) + ".." + std::to_string(c.w.maxx) + " x " +
             std::to_string(c.w.miny) + ".." + std::to_string(c.w.maxy);
    return c;
}

TEST(rotruns, fourrowsatatimeasonebyone)
{
    for (int i = 0; i < 20000; i++) {
        const casetype c = randomcase();
        runstype got, want;
        findruns(c.w, c.u, c.v, &got);
        findruns1(c.w, c.u, c.v, &want);
        for (int64_t row = 0; row <= c.w.maxy - c.w.miny; row++) {
            ASSERT_EQ(got.count[row], want.count[row]) << c.text << " row " << row;
            // Compared for rows with a count of 0 too, so both routines must agree on what they
            // store for an empty run.
            ASSERT_EQ(got.first[row], want.first[row]) << c.text << " row " << row;
            ASSERT_EQ(got.u[row], want.u[row]) << c.text << " row " << row;
            ASSERT_EQ(got.v[row], want.v[row]) << c.text << " row " << row;
        }
    }
}

// A run is exactly the columns whose turned-back point lies inside the
// picture: every column of every row checked by the formula itself.
TEST(rotruns, runsholdexactlythecolumnsinside)
{
    for (int i = 0; i < 2000; i++) {
        const casetype c = randomcase();
        runstype runs;
        // Only the plain routine is checked here; findruns is tied to it by the test above.
        findruns1(c.w, c.u, c.v, &runs);
        axistype u = c.u, v = c.v;
        for (int64_t row = 0; row <= c.w.maxy - c.w.miny; row++, nextrow(u), nextrow(v)) {
            // Offset of column centerx in this row, which may lie off the screen. With miny 10,
            // row 2 and centerx 400, column 300 has t = -100 and start + t is 12 * SCREENW + 300.
            const int64_t start = (c.w.miny + row) * SCREENW + c.w.centerx;
            for (int64_t x = c.w.minx; x <= c.w.maxx; x++) {
                const int64_t t = x - c.w.centerx, fu = t * u.k + u.ma, fv = t * v.k + v.ma;
                const bool inside = fu >= 0 && fu <= u.B && fv >= 0 && fv <= v.B;
                const bool inrun = runs.count[row] > 0 && start + t >= runs.first[row] &&
                                   start + t < runs.first[row] + runs.count[row];
                // Equality fails on missing and extra columns alike, so the inside columns of a
                // row must also be contiguous.
                ASSERT_EQ(inrun, inside) << c.text << " row " << row << " column " << x;
            }
            if (runs.count[row] > 0) {
                const int64_t t = runs.first[row] - start;
                // The shift leaves the coordinate's low 16 bits at the top of the word: 2560
                // (0x0a00) becomes 0x0a00000000000000.
                ASSERT_EQ(runs.u[row], static_cast<uint64_t>(t * u.k + u.ma) << 48) << c.text;
                ASSERT_EQ(runs.v[row], static_cast<uint64_t>(t * v.k + v.ma) << 48) << c.text;
            }
        }
    }
}

} // namespace
