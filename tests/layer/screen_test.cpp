// Pixel writes, clipping, write modes, cls, palette reduction, video mode
// and mouse calls, over a guarded drawing target on the simulated PC.
#include <gtest/gtest.h>

#include <algorithm>

#include "screen.h"
#include "simpc.h"
#include "spritetest.h"

namespace {

class screen : public ::testing::Test {
protected:
    void SetUp() override { sim_boot(); }
    // The targets are vectors local to a test, so vmem is pointed back at the VGA memory before
    // the next one starts.
    void TearDown() override { vmem = vga_memory(); }
};

// Row 199, column 319 is offset 199 * 320 + 319 = 63999, the last of 64000 bytes; GUARD skips the
// guard bytes in front.
TEST_F(screen, lastpixelislastbyte)
{
    auto t = newtarget(0);
    usetarget(t);
    putpixel(319, 199, 7, 0);
    EXPECT_EQ(t[GUARD + 199 * 320 + 319], 7);
    putpixel(0, 0, 8, 0);
    EXPECT_EQ(t[GUARD], 8);
    EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 0), SCREENSIZE - 2);
    EXPECT_TRUE(guardsintact(t));
}

struct pixelcase {
    int16_t x, y;
    WriteMode mode;
};

TEST_F(screen, offscreenorbadmodewritesnothing)
{
    // Unclipped, x = 320 in row 0 would land on column 0 of row 1, inside the target where no
    // guard notices, hence the count over all pixels below. Modes end at 6, and negative ones must
    // be refused too.
    const pixelcase cases[] = {
        {320, 0, 0}, {-1, 0, 0},    {0, 200, 0},  {0, -1, 0},     {-32768, 5, 0}, {5, 32767, 0},
        {10, 10, 7}, {10, 10, 127}, {10, 10, -1}, {10, 10, -128}, {0, 0, 8},
    };
    for (const pixelcase &c : cases) {
        auto t = newtarget(3);
        usetarget(t);
        putpixel(c.x, c.y, 9, c.mode);
        EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 3), SCREENSIZE)
            << c.x << "," << c.y << " mode " << int(c.mode);
        EXPECT_TRUE(guardsintact(t));
    }
}

struct modecase {
    WriteMode mode;
    uint8_t d, c, result;
};

TEST_F(screen, writemodes)
{
    // d is the byte already there, c the colour drawn. Mode 1 is XOR, 2 OR and 3 AND; 4 leaves d
    // alone where c is 0; 5 writes only where d is 0; 6 adds modulo 256, so 200 + 100 = 300 gives
    // 44.
    const modecase cases[] = {
        {0, 5, 9, 9},    {0, 5, 0, 0},      {1, 0x0f, 0x3c, 0x33}, {2, 0x0f, 0x30, 0x3f}, {3, 0x0f, 0x3c, 0x0c},
        {3, 0xff, 0, 0}, {3, 0x5a, 0, 0},   {4, 5, 0, 5},          {4, 5, 9, 9},          {5, 0, 9, 9},
        {5, 5, 9, 5},    {6, 200, 100, 44}, {6, 255, 1, 0},        {6, 10, 0, 10},
    };
    for (const modecase &c : cases) {
        auto t = newtarget(c.d);
        usetarget(t);
        putpixel(17, 33, c.c, c.mode);
        EXPECT_EQ(at(t, 17, 33), c.result) << "mode " << int(c.mode) << " d " << int(c.d) << " c " << int(c.c);
        // One byte fewer than the whole screen still holds d, or none fewer where the result
        // equals d; the comparison counts as 1 or 0.
        EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, c.d), SCREENSIZE - (c.result != c.d));
    }
}

TEST_F(screen, xortwicerestores)
{
    auto t = newtarget(0x6b);
    usetarget(t);
    putpixel(100, 100, 0xd4, 1);
    EXPECT_EQ(at(t, 100, 100), 0x6b ^ 0xd4);
    putpixel(100, 100, 0xd4, 1);
    EXPECT_EQ(at(t, 100, 100), 0x6b);
}

TEST_F(screen, clsclearsthetargetonly)
{
    auto t = newtarget(0x77);
    usetarget(t);
    cls();
    EXPECT_EQ(std::count(t.begin() + GUARD, t.end() - GUARD, 0), SCREENSIZE);
    EXPECT_TRUE(guardsintact(t));
}

struct palettecase {
    int8_t r, g, b;
    uint8_t dr, dg, db;
};

TEST_F(screen, palettereducesmodulo64)
{
    // The remainder is never negative, unlike that of C's % operator: -1 gives 63 and -100 gives
    // 28, which is what keeping the low six bits yields.
    const palettecase cases[] = {
        {64, 70, -1, 0, 6, 63},
        {63, 0, 127, 63, 0, 63},
        {-64, -100, -128, 0, 28, 0},
        {-63, 1, 65, 1, 1, 1},
    };
    for (const palettecase &c : cases) {
        palette(200, c.r, c.g, c.b);
        const uint8_t *e = sim_dac(200);
        EXPECT_EQ(e[0], c.dr) << int(c.r);
        EXPECT_EQ(e[1], c.dg) << int(c.g);
        EXPECT_EQ(e[2], c.db) << int(c.b);
    }
    palette(5, 1, 2, 3);
    EXPECT_EQ(sim_events().back(), "dac 5 1 2 3");
}

TEST_F(screen, modesetandreadback)
{
    EXPECT_EQ(csmode(), 3);
    initscrn(GRAPHICSMODE);
    EXPECT_EQ(csmode(), 0x13);
    // 0x93 does not fit a positive int8_t, so it goes in as a negative number; csmode must return
    // it as 0x93, without the sign spread into higher bits.
    initscrn(static_cast<int8_t>(0x93));
    EXPECT_EQ(csmode(), 0x93);
    initscrn(static_cast<int8_t>(csmode()));
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{0x13, 0x93, 0x93}));
}

TEST_F(screen, mousepositionhalvesthecolumn)
{
    // The last number of a step is how many readings it serves, here one for mousex and one for
    // mousey. Halving rounds down, so column -3 gives -2, where C's division would give -1.
    sim_script({{639, 199, 0, 2}, {1, 0, 0, 2}, {-3, 7, 0, 2}});
    EXPECT_EQ(mousex(), 319);
    EXPECT_EQ(mousey(), 199);
    EXPECT_EQ(mousex(), 0);
    EXPECT_EQ(mousey(), 0);
    EXPECT_EQ(mousex(), -2);
    EXPECT_EQ(mousey(), 7);
    EXPECT_EQ(sim_reads(), 6);
    initmouse();
    EXPECT_EQ(sim_events().back(), "reset");
}

TEST_F(screen, buttons)
{
    // 0x100 has no bit in the low byte and must count as no button pressed.
    const uint16_t masks[] = {0, 1, 2, 3, 4, 7, 0x100};
    std::vector<mousestep> script;
    for (uint16_t m : masks)
        script.push_back({0, 0, m, 1});
    sim_script(script);
    for (uint16_t m : masks)
        EXPECT_EQ(buttonpressed() != 0, (m & 0xff) != 0) << m;
    // One reading per call: a second one inside buttonpressed would take the next mask of the
    // script.
    EXPECT_EQ(sim_reads(), 7);
}

} // namespace
