/*
 * Checks the scaler of cpuscale.h pixel for pixel against scaleref on random 320x200 scenes. A
 * case makes a scaletype with scalemake, draws into a vector through drawn, frees the scaler and
 * looks for the first pixel that differs. Other tests redraw a span of rows or draw a part of the
 * box and expect the pixels of a whole drawing, and the last hands scalemake boxes it must refuse.
 * The generators have fixed seeds, so a failing case comes back on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cpuscale.h"
#include "scaleref.h"
#include "windowmap.h"

namespace {

// pic holds 64000 colour numbers, 200 rows of 320, each an index into pal.
struct scenetype {
    std::vector<uint8_t> pic;
    uint32_t pal[256];
};

// Noise, and blocks of one colour as the programs draw them (where the
// filter's rounding of equal neighbours shows).
scenetype randomscene(std::mt19937 &rng)
{
    scenetype s;
    s.pic.resize(64000);
    for (auto &p : s.pal)
        p = static_cast<uint32_t>(rng());
    const bool blocks = rng() % 2;
    // Blocks are 7 pixels wide and 5 rows high: pixel 1607 is column 7 of row 5, so (1 + 3) % 5
    // gives 4, while 1606 beside it gives 3.
    for (int i = 0; i < 64000; i++)
        s.pic[i] = static_cast<uint8_t>(blocks ? (i % 320 / 7 + i / 320 / 5 * 3) % 5 : rng());
    return s;
}

// out comes by value, so rows outside top to bottom - 1 keep what the caller passed, and the
// caller's own vector is untouched.
std::vector<uint32_t> drawn(scaletype *sc, const scenetype &s, std::vector<uint32_t> out, int top, int bottom)
{
    scaledraw(sc, s.pic.data(), s.pal, reinterpret_cast<uint8_t *>(out.data()), 4 * sc->w, top, bottom);
    return out;
}

// Gives a.size() when nothing differs, which the callers test for; b must be at least as long as
// a.
size_t firstdiff(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        i++;
    return i;
}

void sameasref(int k, int w, int h, std::mt19937 &rng)
{
    const scenetype s = randomscene(rng);
    scaletype sc;
    ASSERT_TRUE(scalemake(&sc, k, w, h, {0, 0, w, h}));
    const auto got = drawn(&sc, s, std::vector<uint32_t>(static_cast<size_t>(w) * h), 0, h);
    const auto want = scaleref(s.pic.data(), s.pal, k, w, h);
    scalefree(&sc);
    const size_t at = firstdiff(got, want);
    ASSERT_EQ(at, got.size()) << "k " << k << ", " << w << "x" << h << ": first difference at (" << at % w << ","
                              << at / w << ")";
}

TEST(cpuscale, matchesthetwostagesatwindowsizes)
{
    // The boxes of common windows with their factors, and the edges.
    struct {
        int w, h;
    } boxes[] = {{960, 720}, {1280, 960}, {640, 480}, {853, 640}, {700, 525}, {320, 200},
                 {321, 201}, {1, 1},      {319, 199}, {2, 1000},  {1000, 3},  {1707, 1280}};
    std::mt19937 rng(17);
    for (const auto &b : boxes) {
        const int k = sharpfactor({0, 0, b.w, b.h});
        sameasref(k, b.w, b.h, rng);
        sameasref(k + 1, b.w, b.h, rng); // as when the factor is capped or raised
    }
}

TEST(cpuscale, matchesthetwostagesonrandomboxes)
{
    std::mt19937 rng(1616);
    for (int i = 0; i < 60; i++) {
        const int k = 1 + static_cast<int>(rng() % 6);
        sameasref(k, 1 + static_cast<int>(rng() % 1400), 1 + static_cast<int>(rng() % 1000), rng);
    }
}

TEST(cpuscale, aspanredrawsallthatchanged)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 200; i++) {
        const int w = 1 + static_cast<int>(rng() % 1300), h = 1 + static_cast<int>(rng() % 1000);
        const int k = 1 + static_cast<int>(rng() % 6);
        scenetype s = randomscene(rng);
        scaletype sc;
        ASSERT_TRUE(scalemake(&sc, k, w, h, {0, 0, w, h}));
        auto shown = drawn(&sc, s, std::vector<uint32_t>(static_cast<size_t>(w) * h), 0, h);
        const int first = static_cast<int>(rng() % 200);
        // With first at 199 the remainder is taken by 1, so last is 199 too and never leaves the
        // picture.
        const int last = first + static_cast<int>(rng() % (200 - first));
        for (int r = first; r <= last; r++)
            for (int c = 0; c < 320; c++)
                s.pic[r * 320 + c] = static_cast<uint8_t>(rng());
        int top, bottom;
        scalespan(&sc, first, last, &top, &bottom);
        // Only the rows scalespan named are drawn over the old image; a changed row it left out
        // would still show the old scene and differ from whole.
        shown = drawn(&sc, s, shown, top, bottom);
        const auto whole = drawn(&sc, s, std::vector<uint32_t>(static_cast<size_t>(w) * h), 0, h);
        scalefree(&sc);
        const size_t at = firstdiff(shown, whole);
        ASSERT_EQ(at, shown.size()) << "rows " << first << ".." << last << " changed, box rows " << top << ".."
                                    << bottom << " redrawn; " << w << "x" << h << " k " << k
                                    << ": first difference in row " << at / w;
    }
}

TEST(cpuscale, apartisthatpartofthewhole)
{
    // As where a window reaches beyond the display: only what shows.
    std::mt19937 rng(12);
    for (int i = 0; i < 40; i++) {
        const int w = 1 + static_cast<int>(rng() % 1300), h = 1 + static_cast<int>(rng() % 1000);
        const int k = 1 + static_cast<int>(rng() % 6);
        const int px = static_cast<int>(rng() % w), py = static_cast<int>(rng() % h);
        // px is at most w - 1, so w - px is at least 1: the part is never empty and never reaches
        // past the box.
        const boxtype part = {px, py, 1 + static_cast<int>(rng() % (w - px)), 1 + static_cast<int>(rng() % (h - py))};
        const scenetype s = randomscene(rng);
        scaletype sc;
        ASSERT_TRUE(scalemake(&sc, k, w, h, part));
        const auto got = drawn(&sc, s, std::vector<uint32_t>(static_cast<size_t>(part.w) * part.h), 0, part.h);
        scalefree(&sc);
        const auto whole = scaleref(s.pic.data(), s.pal, k, w, h);
        for (int y = 0; y < part.h; y++)
            for (int x = 0; x < part.w; x++)
                ASSERT_EQ(got[static_cast<size_t>(y) * part.w + x],
                          whole[static_cast<size_t>(part.y + y) * w + part.x + x])
                    << w << "x" << h << " k " << k << ", part " << part.x << "," << part.y << " " << part.w << "x"
                    << part.h << ": at " << x << "," << y;
    }
}

TEST(cpuscale, refusesboxesitcannotmake)
{
    // Refused are a k of 0 or 256, a box side of 0, -1 or 40000, an empty part, a part ending at
    // column 5 + 6 = 11 of a box 10 wide, and one starting above the box.
    struct {
        int k, w, h;
        boxtype part;
    } cases[] = {
        {0, 10, 10, {0, 0, 10, 10}}, {256, 10, 10, {0, 0, 10, 10}},     {2, 0, 10, {0, 0, 0, 10}},
        {2, 10, -1, {0, 0, 10, 1}},  {2, 40000, 10, {0, 0, 40000, 10}}, {2, 10, 10, {0, 0, 0, 10}},
        {2, 10, 10, {5, 0, 6, 10}},  {2, 10, 10, {0, -1, 10, 10}},
    };
    scaletype sc;
    for (const auto &c : cases)
        EXPECT_FALSE(scalemake(&sc, c.k, c.w, c.h, c.part)) << c.k << " " << c.w << "x" << c.h;
    // sc was never set up here, so this relies on a refused scalemake leaving it fit for
    // scalefree.
    scalefree(&sc);
}

} // namespace
