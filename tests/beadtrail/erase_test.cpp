/*
 * Tests the refilling of screen rectangles from a tiled background picture, and the bounding
 * rectangle that calcrotarea gives for a turned and scaled one. The drawing tests fill a target
 * with one known colour, hand it to usetarget, draw, and compare it with values worked out here.
 * usetarget has to come before the draw, since erase and rotput take no target argument. A picture
 * is a byte block: width, height, then the pixels row by row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "erase.h"
#include "rotcorners.h"
#include "rotput.h"
#include "spritetest.h"

namespace {

// 7 x 5, every pixel different.
const std::vector<uint8_t> tile = makepic(7, 5, [](int c, int r) { return static_cast<uint8_t>(10 + c + 7 * r); });

// The byte a refill must leave at (x, y): the pattern is anchored to the screen's origin, not to
// the rectangle's corner. Both sums must be 0 or more, because % keeps the sign of a negative
// number.
uint8_t tiled(int x, int y, int xoffset, int yoffset)
{
    return tile[2 + ((y + yoffset) % 5) * 7 + (x + xoffset) % 7];
}

struct erasecase {
    const char *name;
    int16_t x1, y1, x2, y2;
    int16_t left, top, right, bottom; // what is refilled
};

class eraserect : public ::testing::TestWithParam<erasecase> {};

TEST_P(eraserect, refillsexactlytheclampedrectangle)
{
    const erasecase &e = GetParam();
    // Bytes in tile run from 10 to 44, so a pixel still 0 was not refilled.
    std::vector<uint8_t> t = newtarget(0);
    usetarget(t);
    erase(e.x1, e.y1, e.x2, e.y2, 0, 0, tile.data());
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++) {
            const bool in = x >= e.left && x <= e.right && y >= e.top && y <= e.bottom;
            ASSERT_EQ(at(t, x, y), in ? tiled(x, y, 0, 0) : 0) << x << "," << y;
        }
    EXPECT_TRUE(guardsintact(t));
}

// Corners come in either order and are clamped one by one, not cut to the overlap: x from -20 to
// -5 becomes 0 to 0, so a rectangle wholly left of the screen still refills column 0.
INSTANTIATE_TEST_SUITE_P(table, eraserect,
                         ::testing::Values(erasecase{"wholescreen", 0, 0, 319, 199, 0, 0, 319, 199},
                                           erasecase{"reversed", 319, 199, 0, 0, 0, 0, 319, 199},
                                           erasecase{"inside", 30, 40, 36, 41, 30, 40, 36, 41},
                                           erasecase{"partlyoff", -10, 190, 5, 260, 0, 190, 5, 199},
                                           erasecase{"beyondleft", -20, 50, -5, 60, 0, 50, 0, 60},
                                           erasecase{"beyondbottomright", 400, 300, 330, 250, 319, 199, 319, 199},
                                           erasecase{"extremes", -32768, 32767, 32767, -32768, 0, 0, 319, 199}),
                         [](const ::testing::TestParamInfo<erasecase> &i) { return std::string(i.param.name); });

TEST(erase, onepixelbackgroundfillsonecolour)
{
    const std::vector<uint8_t> one = {1, 1, 77};
    std::vector<uint8_t> t = newtarget(0);
    usetarget(t);
    erase(-5, -5, 400, 400, 3, 9, one.data());
    EXPECT_EQ(t, newtarget(77));
}

TEST(erase, offsetsshiftthepattern)
{
    std::vector<uint8_t> t = newtarget(0);
    usetarget(t);
    erase(0, 0, 319, 199, 3, 4, tile.data());
    EXPECT_EQ(at(t, 0, 0), tile[2 + 4 * 7 + 3]);
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++)
            ASSERT_EQ(at(t, x, y), tiled(x, y, 3, 4)) << x << "," << y;
    const std::vector<uint8_t> small = makepic(2, 3, [](int c, int r) { return static_cast<uint8_t>(1 + c + 2 * r); });
    // Both offsets exceed this picture: 4 % 3 = 1 and 3 % 2 = 1 pick small[5], which is 4, where
    // the first refill left 41.
    erase(0, 0, 0, 0, 3, 4, small.data());
    EXPECT_EQ(at(t, 0, 0), small[2 + (4 % 3) * 2 + 3 % 2]);
}

// Negative offsets keep the tiling going: a shift by -1 shows the last
// column left of picture column 0, and only the picture is read.
TEST(erase, negativeoffsetswrapinsidethepicture)
{
    std::vector<uint8_t> t = newtarget(0);
    usetarget(t);
    erase(0, 0, 319, 199, -1, -32768, tile.data());
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++)
            ASSERT_EQ(at(t, x, y), tiled(x + 6, y + 2, 0, 0)) << x << "," << y; // -32768 = 2 mod 5
}

TEST(erase, emptybackgrounddrawsnothing)
{
    // These hold nothing past the two header bytes, so reading even one pixel would run off the
    // vector.
    const std::vector<uint8_t> wide = {9, 0}, tall = {0, 9}, none = {0, 0};
    for (const std::vector<uint8_t> *pic : {&wide, &tall, &none}) {
        std::vector<uint8_t> t = newtarget(5);
        usetarget(t);
        erase(0, 0, 319, 199, 0, 0, pic->data());
        EXPECT_EQ(t, newtarget(5));
    }
}

TEST(calcrotarea, angle0reachesonebeyondthepicture)
{
    int16_t x1, y1, x2, y2;
    calcrotarea(100, 50, 3, 2, 0, 1, tile.data(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 97);
    EXPECT_EQ(x2, 97 + 7);
    EXPECT_EQ(y1, 48);
    EXPECT_EQ(y2, 48 + 5);
}

TEST(calcrotarea, halfturnmirrorsthecorners)
{
    // Factors -255: corner offsets d become floor(-255 d / 256).
    int16_t x1, y1, x2, y2;
    // Across, d is -3 and 4: floor(765 / 256) = 2 and floor(-1020 / 256) = -4. The left corner
    // ends up on the right, so the results have to be put in order.
    calcrotarea(100, 50, 3, 2, static_cast<float>(M_PI), 1, tile.data(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 100 - 4);
    EXPECT_EQ(x2, 100 + 2);
    EXPECT_EQ(y1, 50 - 3);
    EXPECT_EQ(y2, 50 + 1);
}

TEST(calcrotarea, neverclamps)
{
    int16_t x1, y1, x2, y2;
    calcrotarea(-500, 900, 3, 2, 0.5f, 1, tile.data(), &x1, &y1, &x2, &y2);
    EXPECT_LT(x2, 0);
    EXPECT_GT(y1, 199);
    EXPECT_LE(x1, x2);
    EXPECT_LE(y1, y2);
}

// Corners beyond 16 bits saturate instead of wrapping round, so the
// rectangle still holds what rotput draws.
TEST(calcrotarea, saturatesbeyond16bits)
{
    int16_t x1, y1, x2, y2;
    calcrotarea(100, 50, 3, 2, 0, 100000, tile.data(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, -32768);
    EXPECT_EQ(y1, -32768);
    EXPECT_EQ(x2, 32767);
    EXPECT_EQ(y2, 32767);
    // Here both corners of an axis pass the same limit, 32767 + 32768 across and -32768 - 32767
    // down, so minimum and maximum meet.
    calcrotarea(32767, -32768, -32768, 32767, 0, 1, tile.data(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 32767);
    EXPECT_EQ(x2, 32767);
    EXPECT_EQ(y1, -32768);
    EXPECT_EQ(y2, -32768);
    std::vector<uint8_t> t = newtarget(0);
    usetarget(t);
    // The back-turn factor 256 / 100000 is cut to 0, so every screen pixel reads the pivot pixel,
    // 10 + 3 + 7 * 2 = 27.
    rotput(100, 50, 3, 2, 0, 100000, tile.data(), 0);
    EXPECT_EQ(t, newtarget(tile[2 + 2 * 7 + 3]));
}

} // namespace
