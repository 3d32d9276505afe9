// Random arguments of every kind: the sprite routines against their plain
// versions and against each other, on a target with guard bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "erase.h"
#include "rotput.h"
#include "spriteref.h"
#include "spritetest.h"

namespace {

// The arguments of one rotput call. The struct owns the picture bytes, so pic.data() is good only
// while it lives.
struct argstype {
    int16_t centerx, centery, xoffset, yoffset;
    float ang, scale;
    std::vector<uint8_t> pic;
    WriteMode mode;
};

// One generator with a fixed seed feeds every helper and test. A test run alone through a filter
// therefore sees other arguments than in the full run, and one added draw shifts everything after
// it.
std::mt19937 rng(20240611);

// Both ends are included, and lo must not exceed hi.
int uniform(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

float uniformf(float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// N comes from the array, so a braced list works as well as a named table.
template <class T, std::size_t N> T pick(const T (&items)[N])
{
    return items[uniform(0, N - 1)];
}

// Mostly near the screen, sometimes far out, now and then at the 16-bit ends.
int16_t coordinate(int lo, int hi)
{
    const int k = uniform(0, 9);
    if (k < 7)
        return static_cast<int16_t>(uniform(lo, hi));
    if (k < 9)
        return static_cast<int16_t>(uniform(-1000, 1000));
    // One call in ten gets here; half of those take an end value, the rest any 16-bit number.
    const int16_t ends[] = {-32768, -32767, 32766, 32767};
    return uniform(0, 1) ? pick(ends) : static_cast<int16_t>(uniform(-32768, 32767));
}

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
const float FMAX = std::numeric_limits<float>::max();

float angle()
{
    const int k = uniform(0, 9);
    if (k < 5)
        return uniformf(-7, 7);
    // Whole quarter turns from -2 pi to 2 pi, rounded to float, so sine or cosine lands close to 0
    // but seldom on it.
    if (k < 7)
        return static_cast<float>(uniform(-4, 4) * M_PI / 2);
    const float odd[] = {NaN, INF, -INF, 1e30f, -1e30f, 1e-30f, 0.0f, -0.0f, FMAX, 1e7f};
    return pick(odd);
}

float scale()
{
    const int k = uniform(0, 9);
    if (k < 5)
        return uniformf(-4, 4);
    // The exponent is what is uniform: sizes from 0.001 to 1000 come up evenly by decade, with
    // either sign.
    if (k < 7)
        return (uniform(0, 1) ? 1.0f : -1.0f) * std::pow(10.0f, uniformf(-3, 3));
    const float odd[] = {0.0f, -0.0f, 1, 2, -1, 0.5f, 1e-30f, -1e-30f, 1e-45f, 1e30f, -1e30f, INF, -INF, NaN, FMAX, 300};
    return pick(odd);
}

// Stays within 0 to 255 because makepic stores each side in one byte. A side of 0 gives a picture
// that is only its two size bytes.
int picsize()
{
    const int k = uniform(0, 9);
    if (k < 8)
        return uniform(0, 30);
    if (k < 9)
        return pick({0, 1, 255});
    return uniform(0, 255);
}

std::vector<uint8_t> randompic()
{
    const int w = picsize(), h = picsize();
    return makepic(w, h, [](int, int) { return static_cast<uint8_t>(uniform(0, 3) ? uniform(1, 255) : 0); });
}

argstype randomargs()
{
    argstype a;
    // The picture comes first, since the offset ranges below are taken from its sides: a width of
    // 30 gives xoffset -5 to 35 in the common case.
    a.pic = randompic();
    a.centerx = coordinate(-60, 380);
    a.centery = coordinate(-60, 260);
    a.xoffset = coordinate(-5, a.pic[0] + 5);
    a.yoffset = coordinate(-5, a.pic[1] + 5);
    a.ang = angle();
    a.scale = scale();
    // Six times in seven a mode from 0 to 6, otherwise any signed byte, so out-of-range modes are
    // drawn too.
    a.mode = static_cast<WriteMode>(uniform(0, 6) ? uniform(0, 6) : uniform(-128, 127));
    return a;
}

std::vector<uint8_t> randomtarget()
{
    // Bytes of one generator word each, a quarter of them 0.
    std::vector<uint8_t> t = newtarget(0);
    for (int i = 0; i < SCREENSIZE; i++) {
        const uint32_t r = rng();
        t[GUARD + i] = static_cast<uint8_t>((r & 3) ? r >> 24 : 0);
    }
    return t;
}

// The mode argument is used in place of a.mode. vmem is set again on each call, so a caller may
// switch between targets.
void draw(std::vector<uint8_t> &t, const argstype &a, WriteMode mode)
{
    usetarget(t);
    rotput(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), mode);
}

// to_string gives floats six decimals, so a scale of 1e-30 prints as 0.000000. The picture's
// pixels are not shown.
std::string describe(const argstype &a)
{
    return "rotput(" + std::to_string(a.centerx) + ", " + std::to_string(a.centery) + ", " +
           std::to_string(a.xoffset) + ", " + std::to_string(a.yoffset) + ", " + std::to_string(a.ang) + ", " +
           std::to_string(a.scale) + ", " + std::to_string(a.pic[0]) + "x" + std::to_string(a.pic[1]) + ", " +
           std::to_string(a.mode) + ")";
}

constexpr int ROUNDS = 3000;

TEST(spriteprops, rotputagreeswiththeplainversion)
{
    for (int i = 0; i < ROUNDS; i++) {
        const argstype a = randomargs();
        // Both targets start from the same random bytes, so a pixel that only one version writes,
        // or mixes differently with what was there, shows up.
        std::vector<uint8_t> got = randomtarget(), want = got;
        draw(got, a, a.mode);
        usetarget(want);
        refrotput(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), a.mode);
        // Equality alone would pass if both versions wrote the same bytes outside the screen; the
        // guard check catches that.
        ASSERT_TRUE(guardsintact(got)) << describe(a);
        ASSERT_EQ(got, want) << describe(a);
    }
}

TEST(spriteprops, calcrotareaagreeswiththeplainversion)
{
    for (int i = 0; i < ROUNDS * 10; i++) {
        const argstype a = randomargs();
        int16_t got[4], want[4];
        calcrotarea(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), &got[0], &got[1],
                    &got[2], &got[3]);
        refcalcrotarea(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), &want[0],
                       &want[1], &want[2], &want[3]);
        ASSERT_EQ(std::vector<int16_t>(got, got + 4), std::vector<int16_t>(want, want + 4)) << describe(a);
        // The corners must come out in order whatever the input, an empty picture or a NaN scale
        // included.
        ASSERT_LE(got[0], got[2]);
        ASSERT_LE(got[1], got[3]);
    }
}

TEST(spriteprops, eraseagreeswiththeplainversion)
{
    for (int i = 0; i < ROUNDS; i++) {
        const std::vector<uint8_t> pic = randompic();
        // The corners are drawn independently, so x1 > x2 and y1 > y2 occur, and the offsets may
        // be negative or beyond the picture's sides.
        const int16_t x1 = coordinate(-60, 380), y1 = coordinate(-60, 260), x2 = coordinate(-60, 380),
                      y2 = coordinate(-60, 260), xoffset = coordinate(-50, 500), yoffset = coordinate(-50, 500);
        std::vector<uint8_t> got = randomtarget(), want = got;
        usetarget(got);
        erase(x1, y1, x2, y2, xoffset, yoffset, pic.data());
        usetarget(want);
        referase(x1, y1, x2, y2, xoffset, yoffset, pic.data());
        ASSERT_TRUE(guardsintact(got));
        ASSERT_EQ(got, want) << x1 << " " << y1 << " " << x2 << " " << y2 << " " << xoffset << " " << yoffset
                             << " " << int(pic[0]) << "x" << int(pic[1]);
    }
}

// What rotput changes lies inside calcrotarea's rectangle, so erasing that
// rectangle brings the background back everywhere.
TEST(spriteprops, erasingtheextentrestoresthebackground)
{
    for (int i = 0; i < ROUNDS; i++) {
        const argstype a = randomargs();
        std::vector<uint8_t> back = randompic();
        back[0] = static_cast<uint8_t>(std::max<int>(back[0], 1));
        back[1] = static_cast<uint8_t>(std::max<int>(back[1], 1));
        // Raising a side from 0 leaves the pixels short: a 0x5 picture has 2 bytes and, as 1x5,
        // needs 7, so five pixels of 99 are added. Other pictures keep their size.
        back.resize(2 + back[0] * back[1], 99);
        const int16_t bx = coordinate(0, 300), by = coordinate(0, 300);
        std::vector<uint8_t> t = newtarget(0);
        usetarget(t);
        erase(0, 0, 319, 199, bx, by, back.data());
        // The copy includes the guard bytes, so the last comparison covers them as well.
        const std::vector<uint8_t> background = t;
        draw(t, a, a.mode);
        int16_t x1, y1, x2, y2;
        calcrotarea(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), &x1, &y1, &x2, &y2);
        for (int y = 0; y < SCREENH; y++)
            for (int x = 0; x < SCREENW; x++)
                if (at(t, x, y) != background[GUARD + y * SCREENW + x]) {
                    // Only changed pixels are tested. The rectangle includes its last column and
                    // row, and may be larger than what was drawn.
                    ASSERT_TRUE(x >= x1 && x <= x2 && y >= y1 && y <= y2) << describe(a) << " at " << x << "," << y;
                }
        // bx and by must be those of the first erase, or the background would come back shifted.
        erase(x1, y1, x2, y2, bx, by, back.data());
        ASSERT_EQ(t, background) << describe(a);
    }
}

TEST(spriteprops, xortwicerestoresthetarget)
{
    for (int i = 0; i < ROUNDS; i++) {
        const argstype a = randomargs();
        std::vector<uint8_t> t = randomtarget();
        const std::vector<uint8_t> before = t;
        // Holds only if both draws hit the same pixels with the same values: 0x5c xor 0x0f is
        // 0x53, and xor 0x0f again is 0x5c.
        draw(t, a, 1);
        draw(t, a, 1);
        ASSERT_EQ(t, before) << describe(a);
    }
}

} // namespace
