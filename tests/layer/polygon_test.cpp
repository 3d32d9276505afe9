// The polygon filler byte for byte against the plain rule of drawref.h on
// small shapes, where the slopes of an edge and its ties matter most, and
// its spans against the layer's own edge walk. (Shapes of every size and
// mode are the fuzz target's, replayed in the suite from its corpus.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "draw.h"
#include "drawref.h"
#include "simpc.h"
#include "spritetest.h"

namespace {

std::mt19937 rng(19870514);

int uniform(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Mostly near the screen, sometimes far out, now and then near +-16000:
// so far apart that a walk has thousands of steps, yet every difference
// and the height still fit 16 bits.
int16_t coordinate(int lo, int hi)
{
    const int k = uniform(0, 19);
    if (k < 16)
        return static_cast<int16_t>(uniform(lo, hi));
    if (k < 19)
        return static_cast<int16_t>(uniform(-1000, 1000));
    return static_cast<int16_t>(uniform(0, 1) ? uniform(-16000, -15000) : uniform(15000, 16000));
}

// One random target for all cases, a quarter of it 0, so that every mode
// has something to combine with.
const std::vector<uint8_t> &randomtarget()
{
    static const std::vector<uint8_t> t = [] {
        std::vector<uint8_t> r = newtarget(0);
        for (int i = 0; i < SCREENSIZE; i++)
            r[GUARD + i] = static_cast<uint8_t>(uniform(0, 3) ? uniform(0, 255) : 0);
        return r;
    }();
    return t;
}

struct shapetype {
    std::vector<int16_t> x, y;
};

std::string describe(const shapetype &s, uint8_t colour, WriteMode mode)
{
    std::string d = "colour " + std::to_string(colour) + " mode " + std::to_string(mode) + ":";
    for (size_t i = 0; i < s.x.size(); i++)
        d += " (" + std::to_string(s.x[i]) + "," + std::to_string(s.y[i]) + ")";
    return d;
}

// Fills through polygon and through the plain rule from the same
// target; both results, and polygon's result value, must agree.
void expectsame(const shapetype &s, uint8_t colour, WriteMode mode)
{
    std::vector<uint8_t> got = randomtarget();
    std::vector<uint8_t> want(got.begin() + GUARD, got.end() - GUARD);
    usetarget(got);
    const int16_t n = static_cast<int16_t>(s.x.size());
    ASSERT_EQ(polygon(s.x.data(), s.y.data(), n, colour, mode), 0) << describe(s, colour, mode);
    refpolygon(want.data(), s.x.data(), s.y.data(), n, colour, mode);
    ASSERT_TRUE(guardsintact(got)) << describe(s, colour, mode);
    ASSERT_TRUE(std::equal(want.begin(), want.end(), got.begin() + GUARD)) << describe(s, colour, mode);
}

shapetype randomshape(int n)
{
    shapetype s;
    for (int k = 0; k < n; k++) {
        s.x.push_back(coordinate(-60, 380));
        s.y.push_back(coordinate(-60, 260));
    }
    return s;
}

class polygonfill : public ::testing::Test {
protected:
    void SetUp() override { sim_boot(); }
};

// Small shapes, where the slopes of an edge and its ties matter most.
TEST_F(polygonfill, smallshapes)
{
    for (int i = 0; i < 20000; i++) {
        shapetype s;
        const int n = uniform(1, 5), cx = uniform(-12, 331), cy = uniform(-12, 211), r = uniform(0, 12);
        for (int k = 0; k < n; k++) {
            s.x.push_back(static_cast<int16_t>(cx + uniform(-r, r)));
            s.y.push_back(static_cast<int16_t>(cy + uniform(-r, r)));
        }
        expectsame(s, static_cast<uint8_t>(uniform(1, 255)), static_cast<WriteMode>(uniform(0, 3) ? 0 : 1));
    }
}

// The fill's spans are those of compare_range, the layer's own edge walk,
// drawn row by row with hline.
TEST_F(polygonfill, spansarethoseofcompare_range)
{
    for (int i = 0; i < 4000; i++) {
        const shapetype s = randomshape(uniform(1, 7));
        const int n = static_cast<int>(s.x.size());
        const int16_t miny = *std::min_element(s.y.begin(), s.y.end());
        const int16_t maxy = *std::max_element(s.y.begin(), s.y.end());
        std::vector<rangetype> range(static_cast<size_t>(maxy - miny + 1));
        for (rangetype &r : range)
            r.doneonce = 0;
        for (int k = 0; k < n; k++)
            compare_range(s.x[k], s.y[k], s.x[(k + 1) % n], s.y[(k + 1) % n], miny, range.data());
        std::vector<uint8_t> got = newtarget(0), want = newtarget(0);
        usetarget(want);
        for (int r = std::max<int>(miny, 0); r <= std::min<int>(maxy, SCREENH - 1); r++)
            hline(range[r - miny].x1, range[r - miny].x2, static_cast<int16_t>(r), 7, 0);
        usetarget(got);
        polygon(s.x.data(), s.y.data(), static_cast<int16_t>(n), 7, 0);
        ASSERT_EQ(got, want) << describe(s, 7, 0);
    }
}

} // namespace

// What polygonkeep keeps fills, through polygonagain, exactly what polygon
// fills for the same vertices, in any colour and mode; it is kept just
// when a fill's span table has few enough rows.
TEST_F(polygonfill, againfillswhatwaskept)
{
    long kepts = 0;
    for (int i = 0; i < 6000; i++) {
        shapetype s = randomshape(uniform(1, 6));
        if (i % 2) // small ones, mostly on the screen
            for (size_t k = 0; k < s.x.size(); k++)
                s.x[k] = static_cast<int16_t>(s.x[0] + uniform(-40, 40)),
                s.y[k] = static_cast<int16_t>(s.y[0] % 200 + uniform(-30, 30));
        const int16_t n = static_cast<int16_t>(s.x.size());
        const WriteMode first = static_cast<WriteMode>(uniform(0, 6)), again = static_cast<WriteMode>(uniform(0, 1));
        std::vector<uint8_t> scratch = randomtarget();
        usetarget(scratch);
        polykepttype k;
        ASSERT_EQ(polygonkeep(s.x.data(), s.y.data(), n, 9, first, &k), 0);
        const int miny = *std::min_element(s.y.begin(), s.y.end()), maxy = *std::max_element(s.y.begin(), s.y.end());
        const bool keepable = first != POLYOUTLINE && maxy - miny + 1 <= POLYKEPTROWS;
        ASSERT_EQ(k.ysize, keepable ? maxy - miny + 1 : 0) << describe(s, 9, first);
        if (!k.ysize)
            continue;
        kepts++;
        std::vector<uint8_t> got = randomtarget(), want = randomtarget();
        usetarget(want);
        polygon(s.x.data(), s.y.data(), n, 77, again);
        usetarget(got);
        ASSERT_EQ(polygonagain(&k, 77, again), 0);
        ASSERT_TRUE(guardsintact(got));
        ASSERT_EQ(got, want) << describe(s, 77, again);
    }
    EXPECT_GT(kepts, 2000);
}

// A refused span table: polygonkeep keeps nothing, polygonagain draws
// nothing, and both say so as polygon does.
TEST_F(polygonfill, refusedtableskeepanddrawnothing)
{
    const int16_t x[] = {10, 40, 20}, y[] = {10, 15, 40};
    std::vector<uint8_t> t = randomtarget();
    usetarget(t);
    polykepttype k;
    sim_refusealloc(sim_allocs() + 1);
    EXPECT_EQ(polygonkeep(x, y, 3, 5, WRITESET, &k), 1);
    EXPECT_EQ(k.ysize, 0);
    EXPECT_EQ(t, randomtarget());
    ASSERT_EQ(polygonkeep(x, y, 3, 5, WRITESET, &k), 0);
    const std::vector<uint8_t> drawn = t;
    sim_refusealloc(sim_allocs() + 1);
    EXPECT_EQ(polygonagain(&k, 0, WRITESET), 1);
    EXPECT_EQ(t, drawn);
    EXPECT_EQ(sim_liveblocks(), 0);
}
