/*
 * Tests the turned and scaled drawing of pictures, from the fixed-point factors up to whole
 * screens. turnfactors gives the factors that carry picture corners to the screen, which bound the
 * area to scan; backfactors gives those that carry each scanned pixel back to a picture pixel.
 * Most expected screens are worked out here by that back-turn, while others come from putpixel,
 * from refrotput or from a second draw. usetarget chooses the target for the draws that follow it,
 * so it is called again whenever a test switches targets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rotcorners.h"
#include "rotput.h"
#include "spriteref.h"
#include "spritetest.h"

namespace {

// The float nearest to pi is slightly off, so its cosine falls just short of -1, and times 256 it
// is cut to -255, not -256. HALFPI gives a sine factor of 255 in the same way.
const float PI = static_cast<float>(M_PI);
const float HALFPI = static_cast<float>(M_PI / 2);
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// 11 x 7, no colour 0, every pixel different.
const std::vector<uint8_t> bead = makepic(11, 7, [](int c, int r) { return static_cast<uint8_t>(1 + c + 11 * r); });

// SINE and COSINE are the forward factors, multiplied by the scale; SINE2 and COSINE2 turn back,
// with the sine negated and the scale divided out. 256 stands for 1, so scale 2 gives 512 forward
// and 128 back.
struct factorcase {
    float ang, scale;
    int32_t SINE, COSINE, SINE2, COSINE2;
};

class factors : public ::testing::TestWithParam<factorcase> {};

TEST_P(factors, arecuttowardzeroandsaturate)
{
    const factorcase &f = GetParam();
    int32_t SINE, COSINE, SINE2, COSINE2;
    turnfactors(f.ang, f.scale, &SINE, &COSINE);
    backfactors(f.ang, f.scale, &SINE2, &COSINE2);
    EXPECT_EQ(SINE, f.SINE);
    EXPECT_EQ(COSINE, f.COSINE);
    EXPECT_EQ(SINE2, f.SINE2);
    EXPECT_EQ(COSINE2, f.COSINE2);
}

// Angle 0.5 shows the cut: 256 * sin is about 122.7 and becomes 122, or -122 when negated. Scale 0
// counts as 1, results too big for 32 bits stop at the limits, and NaN becomes 0. With an infinite
// scale at angle 0 the sine product is 0 * INF, a NaN, hence 0, while the cosine saturates.
INSTANTIATE_TEST_SUITE_P(
    table, factors,
    ::testing::Values(factorcase{0, 1, 0, 256, 0, 256}, factorcase{HALFPI, 1, 255, 0, -255, 0},
                      factorcase{PI, 1, 0, -255, 0, -255}, factorcase{0, 0, 0, 256, 0, 256},
                      factorcase{0, -0.0f, 0, 256, 0, 256}, factorcase{0.7f, 0, 164, 195, -164, 195},
                      factorcase{0, 2, 0, 512, 0, 128}, factorcase{0.5f, 1, 122, 224, -122, 224},
                      factorcase{0.5f, -1, -122, -224, 122, -224}, factorcase{0, 1e30f, 0, INT32_MAX, 0, 0},
                      factorcase{0, -1e30f, 0, INT32_MIN, 0, 0}, factorcase{0, 1e-30f, 0, 0, 0, INT32_MAX},
                      factorcase{PI, 1e-30f, 0, 0, INT32_MAX, INT32_MIN}, factorcase{0, INF, 0, INT32_MAX, 0, 0},
                      factorcase{NaN, 1, 0, 0, 0, 0}, factorcase{INF, 1, 0, 0, 0, 0}, factorcase{0, NaN, 0, 0, 0, 0}));

TEST(rotput, negativescalenegatesallfourfactors)
{
    // This holds because the cut is toward zero; rounding down would turn 122.7 into 122 but
    // -122.7 into -123. The scales stay small since saturated values are not symmetric: INT32_MIN
    // is not -INT32_MAX.
    for (float ang : {0.0f, 0.3f, 1.0f, 2.5f, -4.0f})
        for (float s : {1.0f, 0.5f, 3.0f}) {
            int32_t a[4], b[4];
            turnfactors(ang, s, &a[0], &a[1]);
            backfactors(ang, s, &a[2], &a[3]);
            turnfactors(ang, -s, &b[0], &b[1]);
            backfactors(ang, -s, &b[2], &b[3]);
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(b[i], -a[i]) << ang << " " << s << " " << i;
        }
}

TEST(rotput, angle0copiesonetoone)
{
    std::vector<uint8_t> t = newtarget(200);
    usetarget(t);
    rotput(100, 50, 5, 3, 0, 1, bead.data(), 0);
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++) {
            // The pivot, column 5 and row 3, lies on (100, 50), so the picture's first pixel lies
            // on (95, 47).
            const int c = x - 95, r = y - 47;
            const bool in = c >= 0 && c < 11 && r >= 0 && r < 7;
            ASSERT_EQ(at(t, x, y), in ? bead[2 + r * 11 + c] : 200) << x << "," << y;
        }
    EXPECT_TRUE(guardsintact(t));
}

// At angle 0 every mode does to each covered pixel what putpixel does.
TEST(rotput, everymodeactsasthepixelwriter)
{
    const std::vector<uint8_t> pic =
        makepic(13, 9, [](int c, int r) { return static_cast<uint8_t>((c + r) % 4 == 0 ? 0 : 37 * c + 91 * r); });
    for (int mode = -128; mode < 128; mode++) {
        std::vector<uint8_t> got = newtarget(0), want = newtarget(0);
        // Every third target byte is 0, and so is every fourth diagonal of the picture, so zero
        // and nonzero bytes meet in each combination.
        for (int i = 0; i < SCREENSIZE; i++)
            got[GUARD + i] = want[GUARD + i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i * 13);
        usetarget(got);
        rotput(200, 120, 6, 4, 0, 1, pic.data(), static_cast<WriteMode>(mode));
        usetarget(want);
        // 194 and 116 are the centre less the pivot, 200 - 6 and 120 - 4.
        for (int r = 0; r < 9; r++)
            for (int c = 0; c < 13; c++)
                putpixel(static_cast<int16_t>(194 + c), static_cast<int16_t>(116 + r), pic[2 + r * 13 + c],
                         static_cast<WriteMode>(mode));
        ASSERT_EQ(got, want) << "mode " << mode;
    }
}

TEST(rotput, modesoutofrangechangenothing)
{
    for (int mode : {7, 127, -1, -128}) {
        std::vector<uint8_t> t = newtarget(9);
        const std::vector<uint8_t> before = t;
        usetarget(t);
        rotput(160, 100, 5, 3, 0.4f, 3, bead.data(), static_cast<WriteMode>(mode));
        EXPECT_EQ(t, before) << mode;
    }
}

// Draws bead with its pivot on (160, 100) over a new target filled with 17 and returns the whole
// target, guards included, so two draws can be compared byte for byte.
std::vector<uint8_t> drawn(float ang, float scale, WriteMode mode)
{
    std::vector<uint8_t> t = newtarget(17);
    usetarget(t);
    rotput(160, 100, 5, 3, ang, scale, bead.data(), mode);
    return t;
}

TEST(rotput, scale0drawsasscale1)
{
    for (float ang : {0.0f, 0.7f, 2.0f, -3.0f}) {
        EXPECT_EQ(drawn(ang, 0, 0), drawn(ang, 1, 0)) << ang;
        // -0.0f compares equal to 0, so it must take the same path although its sign bit is set.
        EXPECT_EQ(drawn(ang, -0.0f, 0), drawn(ang, 1, 0)) << ang;
    }
}

TEST(rotput, scale2coverstwobytwo)
{
    std::vector<uint8_t> t = drawn(0, 2, 0);
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++) {
            // Screen offset d from the pivot shows picture offset floor(d / 2).
            const int c = ((x - 160) >> 1) + 5, r = ((y - 100) >> 1) + 3;
            // The shift rounds down where a division would round toward zero: one pixel left of
            // the pivot, -1 >> 1 is -1 and shows column 4, while -1 / 2 would show column 5 a
            // third time.
            const bool in = c >= 0 && c < 11 && r >= 0 && r < 7;
            ASSERT_EQ(at(t, x, y), in ? bead[2 + r * 11 + c] : 17) << x << "," << y;
        }
    int16_t x1, y1, x2, y2;
    calcrotarea(160, 100, 5, 3, 0, 2, bead.data(), &x1, &y1, &x2, &y2);
    // The corners lie at -5 * 2 and 6 * 2 from the centre, columns 150 and 172. The last column
    // drawn is 171, as the far corner is one beyond the picture.
    EXPECT_EQ(x2 - x1, 22);
    EXPECT_EQ(y2 - y1, 14);
}

TEST(rotput, negativescalemirrorsthroughthepivot)
{
    std::vector<uint8_t> t = drawn(0, -1, 0);
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++) {
            // At angle 0 and scale -1 the factors are exactly -256, so each picture pixel shows
            // once, with none of the repeats that a turn by PI brings.
            const int c = 5 - (x - 160), r = 3 - (y - 100);
            const bool in = c >= 0 && c < 11 && r >= 0 && r < 7;
            ASSERT_EQ(at(t, x, y), in ? bead[2 + r * 11 + c] : 17) << x << "," << y;
        }
}

TEST(rotput, quarterturnturnsclockwise)
{
    std::vector<uint8_t> t = drawn(HALFPI, 1, 0);
    // Turned clockwise, rows run right to left and columns top to bottom.
    // The back-turn factors are 255, not 256, so screen offset d maps to
    // floor(255 d / 256): row 3 shows twice and row 0 falls just beyond
    // the scanned columns 156..162.
    EXPECT_EQ(at(t, 160, 100), bead[2 + 3 * 11 + 5]);
    EXPECT_EQ(at(t, 159, 100), bead[2 + 3 * 11 + 5]);
    EXPECT_EQ(at(t, 162, 100), bead[2 + 1 * 11 + 5]);
    EXPECT_EQ(at(t, 156, 100), bead[2 + 6 * 11 + 5]);
    // Two right of the pivot gives row 3 + floor(-510 / 256) = 1, and four below it gives column 5
    // + floor(1020 / 256) = 8.
    EXPECT_EQ(at(t, 162, 104), bead[2 + 1 * 11 + 8]);
    EXPECT_EQ(at(t, 157, 95), bead[2 + 5 * 11 + 0]);
    // Row 0 would belong here, three right of the pivot, but the forward corners end the scan at
    // column 162.
    EXPECT_EQ(at(t, 163, 100), 17);
}

TEST(rotput, transparentpicturechangesnothing)
{
    const std::vector<uint8_t> clear = makepic(9, 9, [](int, int) { return uint8_t{0}; });
    for (float ang : {0.0f, 1.0f, 2.2f}) {
        std::vector<uint8_t> t = newtarget(44);
        const std::vector<uint8_t> before = t;
        usetarget(t);
        rotput(160, 100, 4, 4, ang, 1.5f, clear.data(), 4);
        EXPECT_EQ(t, before) << ang;
    }
}

TEST(rotput, xortwicerestores)
{
    std::vector<uint8_t> t = newtarget(0);
    for (int i = 0; i < SCREENSIZE; i++)
        t[GUARD + i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> before = t;
    usetarget(t);
    // This spot makes the picture cross the left and bottom edges, so the clipped draw has to be
    // repeatable too.
    rotput(3, 190, 5, 3, 0.9f, 2.5f, bead.data(), 1);
    // Without this check, a rotput that drew nothing would pass.
    EXPECT_NE(t, before);
    rotput(3, 190, 5, 3, 0.9f, 2.5f, bead.data(), 1);
    EXPECT_EQ(t, before);
}

TEST(rotput, emptypicturedrawsnothing)
{
    // Neither vector has pixels behind its header, so a single read of the picture would be out of
    // bounds.
    const std::vector<uint8_t> wide = {40, 0}, tall = {0, 40};
    for (const std::vector<uint8_t> *pic : {&wide, &tall})
        for (int mode = 0; mode <= 6; mode++) {
            std::vector<uint8_t> t = newtarget(0);
            const std::vector<uint8_t> before = t;
            usetarget(t);
            rotput(160, 100, 0, 0, 0.3f, 2, pic->data(), static_cast<WriteMode>(mode));
            EXPECT_EQ(t, before);
        }
}

struct offcase {
    int16_t centerx, centery;
    float ang;
};

class offscreen : public ::testing::TestWithParam<offcase> {};

TEST_P(offscreen, changesnothing)
{
    const offcase &o = GetParam();
    for (int mode = 0; mode <= 6; mode++) {
        std::vector<uint8_t> t = newtarget(0);
        const std::vector<uint8_t> before = t;
        usetarget(t);
        rotput(o.centerx, o.centery, 5, 3, o.ang, 1, bead.data(), static_cast<WriteMode>(mode));
        EXPECT_EQ(t, before) << "mode " << mode;
    }
}

// At a half turn the back-turn reaches one column past the turned corners:
// (-5, 100) has all corners left of the screen yet would meet column 0.
INSTANTIATE_TEST_SUITE_P(table, offscreen,
                         ::testing::Values(offcase{-5, 100, PI}, offcase{-20, 100, 0}, offcase{-7, 100, 1.2f},
                                           offcase{100, -4, PI}, offcase{400, 300, 0}, offcase{330, 205, 0.6f},
                                           offcase{-32768, -32768, 2}, offcase{32767, 32767, -1}));

TEST(rotput, linkfarrightchangesnothingatanyangle)
{
    // c * r + 1 is at least 1, so no pixel of the link is transparent and a stray write in mode 4
    // would show.
    const std::vector<uint8_t> link = makepic(11, 11, [](int c, int r) { return static_cast<uint8_t>(c * r + 1); });
    for (int i = 0; i < 64; i++) {
        std::vector<uint8_t> t = newtarget(0);
        const std::vector<uint8_t> before = t;
        usetarget(t);
        // Column 619 without clipping would be column 299 of the next row, since 619 - 320 = 299,
        // so the link would appear on the screen instead of vanishing. The 64 steps of pi / 32
        // make one full turn.
        rotput(319 + 300, 100, 5, 5, static_cast<float>(i * M_PI / 32), 1, link.data(), 4);
        ASSERT_EQ(t, before) << i;
    }
}

TEST(rotput, partlyonscreenatthehalfturnisdrawn)
{
    // Corner columns reach 0: the picture is on the screen, column 0 shows it.
    std::vector<uint8_t> t = newtarget(0);
    usetarget(t);
    // The corner columns are 5 + floor(-1530 / 256) = -1 and 5 + floor(1275 / 256) = 9. Screen
    // column 0 is five left of the pivot and shows picture column 5 + 4 = 9, whose byte in row 3
    // is 43.
    rotput(5, 100, 5, 3, PI, 1, bead.data(), 0);
    EXPECT_NE(at(t, 0, 100), 0);
    EXPECT_TRUE(guardsintact(t));
}

// Arguments a caller should never pass still stay well defined and inside
// the target, agree with calcrotarea and with the plain version.
TEST(rotput, extremeargumentsstayinside)
{
    const float angs[] = {0, PI, NaN, INF, -INF, 1e30f, -1e30f, 1e-30f, std::numeric_limits<float>::max()};
    const float scales[] = {NaN,   INF, -INF, 1e30f, -1e30f, 1e-30f, -1e-30f, 1e-45f, std::numeric_limits<float>::max(),
                            65536, 1};
    // Centre x and y, then the pivot. Pivots at the 16-bit limits put the picture far away from
    // its centre, so sums of the two need more than 16 bits.
    const int16_t spots[][4] = {{160, 100, 5, 3},
                                {-32768, -32768, 5, 3},
                                {32767, 32767, -32768, 32767},
                                {0, 199, 32767, -32768},
                                {319, 0, 10, 6}};
    for (float ang : angs)
        for (float scale : scales)
            for (const auto &p : spots) {
                std::vector<uint8_t> got = newtarget(3), want = newtarget(3);
                usetarget(got);
                rotput(p[0], p[1], p[2], p[3], ang, scale, bead.data(), 6);
                usetarget(want);
                refrotput(p[0], p[1], p[2], p[3], ang, scale, bead.data(), 6);
                ASSERT_EQ(got, want) << ang << " " << scale << " " << p[0];
                int16_t x1, y1, x2, y2;
                calcrotarea(p[0], p[1], p[2], p[3], ang, scale, bead.data(), &x1, &y1, &x2, &y2);
                // A byte other than 3 was surely written, so it must lie in calcrotarea's
                // rectangle. The check runs one way only: the rectangle may hold pixels that were
                // not drawn.
                for (int y = 0; y < SCREENH; y++)
                    for (int x = 0; x < SCREENW; x++)
                        if (at(got, x, y) != 3) {
                            ASSERT_TRUE(x >= x1 && x <= x2 && y >= y1 && y <= y2) << ang << " " << scale;
                        }
            }
}

TEST(rotput, nonfiniteangledrawsonlythepivot)
{
    for (float ang : {NaN, INF, -INF}) {
        std::vector<uint8_t> t = newtarget(0);
        std::vector<uint8_t> want = t;
        // All four factors are 0, so every corner falls on the centre and the scan is one pixel
        // wide and high. It reads the pivot pixel, 1 + 5 + 11 * 3 = 39.
        at(want, 160, 100) = bead[2 + 3 * 11 + 5];
        usetarget(t);
        rotput(160, 100, 5, 3, ang, 1, bead.data(), 0);
        EXPECT_EQ(t, want) << ang;
    }
}

TEST(rotput, endlessscalefillsthescreenwiththepivot)
{
    for (float scale : {INF, 1e30f}) {
        std::vector<uint8_t> t = newtarget(0);
        usetarget(t);
        rotput(160, 100, 5, 3, 0, scale, bead.data(), 0);
        // The forward cosine saturates, which spreads the corners past every screen edge, while
        // the back-turn factors are 0, so each pixel scanned reads the pivot.
        std::vector<uint8_t> want = newtarget(bead[2 + 3 * 11 + 5]);
        EXPECT_EQ(t, want) << scale;
    }
}

} // namespace
