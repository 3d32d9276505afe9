// Lines, the edge walk and filled polygons: the documented cases.
// (Arbitrary int16 arguments against the plain rules of drawref.h are the
// fuzz target's, replayed in the suite from its corpus.)
#include <gtest/gtest.h>

#include <algorithm>

#include "draw.h"
#include "drawref.h"
#include "simpc.h"
#include "spritetest.h"

namespace {

// Tests aim the drawing at vectors that die with the test body, so TearDown points vmem back at
// the simulated screen.
class draw : public ::testing::Test {
protected:
    void SetUp() override { sim_boot(); }
    void TearDown() override { vmem = vga_memory(); }
};

// The pixels (x, y) of t that differ from bg, sorted.
refpoints changed(std::vector<uint8_t> &t, uint8_t bg)
{
    refpoints pts;
    // x is the outer loop so that the points come out ordered by x, then y, the order sorted gives
    // the expected ones.
    for (long x = 0; x < SCREENW; x++)
        for (long y = 0; y < SCREENH; y++)
            if (at(t, static_cast<int>(x), static_cast<int>(y)) != bg)
                pts.emplace_back(x, y);
    return pts;
}

refpoints sorted(refpoints pts)
{
    std::sort(pts.begin(), pts.end());
    return pts;
}

TEST_F(draw, sgn)
{
    const int16_t vals[] = {-32768, -1, 0, 1, 32767};
    const int8_t want[] = {-1, -1, 0, 1, 1};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(sgn(vals[i]), want[i]) << vals[i];
}

// Only pixels on the screen are listed, though the end points may lie outside it.
struct linecase {
    int16_t x1, y1, x2, y2;
    refpoints pixels; // in the order the line visits them
};

// A tie goes to the pixel further along the walk, so direction matters: from (0,0) to (4,2) column
// 1 is at height 0.5 and gets row 1, while from (4,2) back it gets row 0. In the last case column
// 319 is at 199.6, which rounds to row 200, so the line leaves the screen after column 318.
const linecase linecases[] = {
    {10, 10, 10, 10, {{10, 10}}},
    {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
    {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {5, 5, 9, 5, {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
    {9, 5, 5, 5, {{9, 5}, {8, 5}, {7, 5}, {6, 5}, {5, 5}}},
    {3, 3, 3, 8, {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}}},
    {-3, 2, 4, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    {315, 198, 325, 202, {{315, 198}, {316, 198}, {317, 199}, {318, 199}}},
};

TEST_F(draw, linewriteseachpixelonce)
{
    for (const linecase &c : linecases) {
        auto t = newtarget(0);
        usetarget(t);
        line(c.x1, c.y1, c.x2, c.y2, 1, 6); // adds 1: a pixel written twice shows 2
        EXPECT_EQ(changed(t, 0), sorted(c.pixels)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        for (const auto &p : c.pixels)
            EXPECT_EQ(at(t, static_cast<int>(p.first), static_cast<int>(p.second)), 1);
        EXPECT_TRUE(guardsintact(t));
    }
}

// The order of the documented pixels is the order of the closed form,
// which the random tests below compare line against.
TEST_F(draw, documentedorderisthewalk)
{
    for (const linecase &c : linecases) {
        refpoints onscreen;
        // refwalk also gives points off the screen, which linecases leaves out; the rest are
        // compared unsorted, since the order is what is tested.
        for (const auto &p : refwalk(c.x1, c.y1, c.x2, c.y2))
            if (p.first >= 0 && p.first < SCREENW && p.second >= 0 && p.second < SCREENH)
                onscreen.push_back(p);
        EXPECT_EQ(onscreen, c.pixels);
    }
}

TEST_F(draw, linexortwicerestores)
{
    auto t = newtarget(0x2d);
    usetarget(t);
    const auto before = t;
    line(-20, 7, 300, 150, 0x5c, 1);
    // Without this a line that drew nothing would pass as restored. A pixel on the line goes from
    // 0x2d to 0x71 and back.
    EXPECT_NE(t, before);
    line(-20, 7, 300, 150, 0x5c, 1);
    EXPECT_EQ(t, before);
}

// Both ends belong to the span, so x1 equal to x2 is one pixel.
struct rowspan {
    int y, x1, x2;
};

// x and y are paired by index and must be equally long; count looks at x alone.
struct fillcase {
    std::vector<int16_t> x, y;
    std::vector<rowspan> rows; // every row that gets pixels
};

// Other tests pick the first two cases and the last by position, so new ones belong in between.
// The first two are the same triangle from another starting vertex: its edges are walked the other
// way, ties round the other way, and row 11 is 10 to 19 in one and 11 to 20 in the other. Spans
// wholly left or right of the screen are clamped to column 0 or 319, not dropped, while rows above
// the screen are dropped.
const fillcase fillcases[] = {
    {{10, 20, 15},
     {10, 10, 20},
     {{10, 10, 20},
      {11, 10, 19},
      {12, 11, 19},
      {13, 11, 18},
      {14, 12, 18},
      {15, 12, 17},
      {16, 13, 17},
      {17, 13, 16},
      {18, 14, 16},
      {19, 14, 15},
      {20, 15, 15}}},
    {{15, 20, 10},
     {20, 10, 10},
     {{10, 10, 20},
      {11, 11, 20},
      {12, 11, 19},
      {13, 12, 19},
      {14, 12, 18},
      {15, 13, 18},
      {16, 13, 17},
      {17, 14, 17},
      {18, 14, 16},
      {19, 15, 16},
      {20, 15, 15}}},
    {{100}, {50}, {{50, 100, 100}}},
    {{10, 14}, {10, 12}, {{10, 10, 11}, {11, 11, 13}, {12, 13, 14}}},
    {{-10, -2, -6},
     {50, 50, 60},
     {{50, 0, 0},
      {51, 0, 0},
      {52, 0, 0},
      {53, 0, 0},
      {54, 0, 0},
      {55, 0, 0},
      {56, 0, 0},
      {57, 0, 0},
      {58, 0, 0},
      {59, 0, 0},
      {60, 0, 0}}},
    {{330, 340, 335},
     {50, 50, 60},
     {{50, 319, 319},
      {51, 319, 319},
      {52, 319, 319},
      {53, 319, 319},
      {54, 319, 319},
      {55, 319, 319},
      {56, 319, 319},
      {57, 319, 319},
      {58, 319, 319},
      {59, 319, 319},
      {60, 319, 319}}},
    {{50, 60, 55}, {-5, -5, 5}, {{0, 52, 57}, {1, 53, 57}, {2, 53, 56}, {3, 54, 56}, {4, 54, 55}, {5, 55, 55}}},
};

refpoints spanpixels(const std::vector<rowspan> &rows)
{
    refpoints pts;
    for (const rowspan &r : rows)
        for (long x = r.x1; x <= r.x2; x++)
            pts.emplace_back(x, r.y);
    return sorted(pts);
}

int16_t count(const fillcase &c)
{
    return static_cast<int16_t>(c.x.size());
}

TEST_F(draw, fillcases)
{
    for (const fillcase &c : fillcases) {
        const refpoints want = spanpixels(c.rows);
        // Mode 0 sets the colour and mode 6 adds it, so on a zero background both leave 1, and a
        // pixel filled twice would show 2 in mode 6.
        for (WriteMode mode : {0, 6}) {
            auto t = newtarget(0);
            usetarget(t);
            EXPECT_EQ(polygon(c.x.data(), c.y.data(), count(c), 1, mode), 0);
            EXPECT_EQ(changed(t, 0), want) << "vertex 0 at " << c.x[0] << "," << c.y[0] << " mode " << int(mode);
            // changed only tells that a pixel differs; this count shows that each of them is
            // exactly 1.
            EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 1), static_cast<long>(want.size()));
            EXPECT_TRUE(guardsintact(t));
        }
        // polygon must have freed its span table by now.
        EXPECT_EQ(sim_liveblocks(), 0);
    }
    // The rows hold 11, 10, 9 and so on down to 1 pixels, 66 in all, the number later tests count
    // on.
    EXPECT_EQ(spanpixels(fillcases[0].rows).size(), 66u);
    EXPECT_EQ(spanpixels(fillcases[1].rows).size(), 66u);
}

// The second fill must use the same vertex order: started elsewhere, ties would round the other
// way and leave pixels of the first fill standing.
TEST_F(draw, paintingoverinthesameorderremovesexactly)
{
    for (const fillcase &c : {fillcases[0], fillcases[1]}) {
        auto t = newtarget(7);
        usetarget(t);
        polygon(c.x.data(), c.y.data(), count(c), 9, 0);
        polygon(c.x.data(), c.y.data(), count(c), 0, 0);
        EXPECT_EQ(changed(t, 7), spanpixels(c.rows));
        EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 0), 66);
    }
}

TEST_F(draw, spantablecoverseveryvertexrow)
{
    const fillcase &c = *(std::end(fillcases) - 1);
    EXPECT_EQ(c.y[0], -5);
    // Refused, the request shows its size: 11 rows, -5 to 5.
    sim_refusealloc(sim_allocs() + 1);
    // The next allocation is refused, so polygon gives 1, and the newest event tells how many
    // bytes it asked for.
    EXPECT_EQ(polygon(c.x.data(), c.y.data(), 3, 1, 0), 1);
    EXPECT_EQ(sim_events().back(), "refuse " + std::to_string(11 * sizeof(rangetype)));

    // Entry 0 stands for row -5, so entry 5 is row 0 and holds 52 to 57, as in fillcases. doneonce
    // starts at 0, and the -1 values must all be gone once the three edges are walked.
    std::vector<rangetype> range(11, rangetype{-1, -1, 0});
    // The remainder makes the last edge run from vertex 2 back to vertex 0.
    for (int i = 0; i < 3; i++)
        compare_range(c.x[i], c.y[i], c.x[(i + 1) % 3], c.y[(i + 1) % 3], -5, range.data());
    const int16_t want[11][2] = {{50, 60}, {50, 59}, {51, 59}, {51, 58}, {52, 58}, {52, 57},
                                 {53, 57}, {53, 56}, {54, 56}, {54, 55}, {55, 55}};
    for (int k = 0; k < 11; k++) {
        EXPECT_EQ(range[k].doneonce, 1) << k;
        EXPECT_EQ(range[k].x1, want[k][0]) << k;
        EXPECT_EQ(range[k].x2, want[k][1]) << k;
    }
}

// Columns are clamped as they are recorded. The first edge puts 0 in all three rows, the second
// runs along row 1 from 400 to 330 and widens it to 319, and the third spans row 2 from 0 to 319;
// row 0 stays at 0 to 0.
TEST_F(draw, edgewalkclampsrecords)
{
    std::vector<rangetype> range(3, rangetype{0, 0, 0});
    compare_range(-40, 0, -30, 2, 0, range.data());
    compare_range(400, 1, 330, 1, 0, range.data());
    compare_range(-5, 2, 500, 2, 0, range.data());
    EXPECT_EQ(range[0].x1, 0);
    EXPECT_EQ(range[0].x2, 0);
    EXPECT_EQ(range[1].x1, 0);
    EXPECT_EQ(range[1].x2, 319);
    EXPECT_EQ(range[2].x1, 0);
    EXPECT_EQ(range[2].x2, 319);
}

TEST_F(draw, concaverowfilledacrossthenotch)
{
    // On row 5 the outer edges are at 2.5 and 37.5 and round to 2 and 37. The notch edges cross at
    // about 13.3 and 26.7, but a row keeps only its leftmost and rightmost column, so the gap is
    // filled as well.
    const int16_t x[] = {0, 10, 20, 30, 40, 20}, y[] = {0, 0, 15, 0, 0, 40};
    auto t = newtarget(0);
    usetarget(t);
    polygon(x, y, 6, 1, 0);
    for (int c = 0; c < SCREENW; c++)
        EXPECT_EQ(at(t, c, 5), c >= 2 && c <= 37 ? 1 : 0) << c;
}

TEST_F(draw, xorfilltouchesonce)
{
    const fillcase &c = fillcases[0];
    auto t = newtarget(0x0f);
    usetarget(t);
    polygon(c.x.data(), c.y.data(), 3, 0x3c, 1);
    EXPECT_EQ(changed(t, 0x0f), spanpixels(c.rows));
    // 0x0f XOR 0x3c is 0x33; a pixel painted twice would be back at 0x0f.
    EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 0x33), 66);
}

TEST_F(draw, outlinesetsedgesandallocatesnothing)
{
    const fillcase &c = fillcases[0];
    auto t = newtarget(5);
    usetarget(t);
    const long allocs = sim_allocs();
    EXPECT_EQ(polygon(c.x.data(), c.y.data(), 3, 0, 4), 0);
    EXPECT_EQ(sim_allocs(), allocs);
    // Three edges of 11 pixels share three corners: 33 - 3 = 30.
    EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 0), 30);
    std::vector<uint8_t> want(SCREENSIZE, 5);
    // want has no guard bytes, so it is compared with t from GUARD on.
    refpolygon(want.data(), c.x.data(), c.y.data(), 3, 0, 4);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), t.begin() + GUARD));
}

// Here polygon returns 1, unlike for a bad mode or count, where it draws nothing but returns 0.
TEST_F(draw, refusedspantabledrawsnothing)
{
    const fillcase &c = fillcases[0];
    auto t = newtarget(5);
    usetarget(t);
    const auto before = t;
    sim_refusealloc(sim_allocs() + 1);
    EXPECT_EQ(polygon(c.x.data(), c.y.data(), 3, 9, 0), 1);
    EXPECT_EQ(t, before);
    EXPECT_EQ(sim_liveblocks(), 0);
}

// With three vertices and an unknown mode the span table is still allocated once and freed, though
// nothing is drawn; a count of zero or less returns before any allocation, in fill and outline
// mode alike.
TEST_F(draw, nothingdrawnforbadmodeorcount)
{
    const fillcase &c = fillcases[0];
    struct {
        int16_t n;
        WriteMode mode;
        long allocs;
    } cases[] = {
        {3, 7, 1}, {3, -1, 1}, {3, -128, 1}, {0, 0, 0}, {-1, 0, 0}, {0, 4, 0}, {-5, 4, 0},
    };
    for (const auto &k : cases) {
        auto t = newtarget(5);
        usetarget(t);
        const auto before = t;
        const long allocs = sim_allocs();
        EXPECT_EQ(polygon(c.x.data(), c.y.data(), k.n, 9, k.mode), 0);
        EXPECT_EQ(t, before) << k.n << " mode " << int(k.mode);
        EXPECT_EQ(sim_allocs() - allocs, k.allocs);
        EXPECT_EQ(sim_liveblocks(), 0);
    }
}

TEST_F(draw, hline)
{
    auto t = newtarget(5);
    usetarget(t);
    const auto before = t;
    // None of these four may draw: each has its left end beyond its right end, even where both are
    // on the screen.
    hline(11, 10, 3, 9, 0);
    hline(12, 10, 3, 9, 1);
    hline(0, -1, 0, 9, 0);
    hline(319, 318, 199, 9, 0);
    EXPECT_EQ(t, before);
    hline(0, 319, 199, 9, 0);
    hline(-5, 2, -1, 9, 6);
    hline(318, 400, 0, 1, 6);
    // The full row 199 gives 320 pixels, the span above the screen none, and 318 to 400 is cut to
    // two, where 5 + 1 gives 6.
    EXPECT_EQ(changed(t, 5).size(), 322u);
    EXPECT_EQ(at(t, 0, 199), 9);
    EXPECT_EQ(at(t, 319, 199), 9);
    EXPECT_EQ(at(t, 318, 0), 6);
    EXPECT_EQ(at(t, 319, 0), 6);
    EXPECT_TRUE(guardsintact(t));
}

} // namespace
