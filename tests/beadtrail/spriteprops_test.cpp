// Random arguments of every kind: the sprite routines against their plain
// versions and against each other, on a target with guard bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "erase.h"
#include "rotcorners.h"
#include "rotput.h"
#include "spriteref.h"
#include "spritetest.h"

namespace {

struct argstype {
    int16_t centerx, centery, xoffset, yoffset;
    float ang, scale;
    std::vector<uint8_t> pic;
    WriteMode mode;
};

std::mt19937 rng(20240611);

int uniform(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

float uniformf(float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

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
    if (k < 7)
        return (uniform(0, 1) ? 1.0f : -1.0f) * std::pow(10.0f, uniformf(-3, 3));
    const float odd[] = {0.0f,   -0.0f, 1,      2,   -1,   0.5f, 1e-30f, -1e-30f,
                         1e-45f, 1e30f, -1e30f, INF, -INF, NaN,  FMAX,   300};
    return pick(odd);
}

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
    a.pic = randompic();
    a.centerx = coordinate(-60, 380);
    a.centery = coordinate(-60, 260);
    a.xoffset = coordinate(-5, a.pic[0] + 5);
    a.yoffset = coordinate(-5, a.pic[1] + 5);
    a.ang = angle();
    a.scale = scale();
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

void draw(std::vector<uint8_t> &t, const argstype &a, WriteMode mode)
{
    usetarget(t);
    rotput(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), mode);
}

std::string describe(const argstype &a)
{
    return "rotput(" + std::to_string(a.centerx) + ", " + std::to_string(a.centery) + ", " + std::to_string(a.xoffset) +
           ", " + std::to_string(a.yoffset) + ", " + std::to_string(a.ang) + ", " + std::to_string(a.scale) + ", " +
           std::to_string(a.pic[0]) + "x" + std::to_string(a.pic[1]) + ", " + std::to_string(a.mode) + ")";
}

constexpr int ROUNDS = 3000;

// rotput and refrotput from the same random target give the same bytes,
// and nothing outside the target changes.
void expectplain(const argstype &a)
{
    std::vector<uint8_t> got = randomtarget(), want = got;
    draw(got, a, a.mode);
    usetarget(want);
    refrotput(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), a.mode);
    ASSERT_TRUE(guardsintact(got)) << describe(a);
    ASSERT_EQ(got, want) << describe(a);
}

TEST(spriteprops, rotputagreeswiththeplainversion)
{
    for (int i = 0; i < ROUNDS; i++)
        expectplain(randomargs());
}

TEST(spriteprops, calcrotareaagreeswiththeplainversion)
{
    for (int i = 0; i < ROUNDS * 10; i++) {
        const argstype a = randomargs();
        int16_t got[4], want[4];
        calcrotarea(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), &got[0], &got[1], &got[2],
                    &got[3]);
        refcalcrotarea(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), &want[0], &want[1],
                       &want[2], &want[3]);
        ASSERT_EQ(std::vector<int16_t>(got, got + 4), std::vector<int16_t>(want, want + 4)) << describe(a);
        ASSERT_LE(got[0], got[2]);
        ASSERT_LE(got[1], got[3]);
    }
}

TEST(spriteprops, eraseagreeswiththeplainversion)
{
    for (int i = 0; i < ROUNDS; i++) {
        const std::vector<uint8_t> pic = randompic();
        const int16_t x1 = coordinate(-60, 380), y1 = coordinate(-60, 260), x2 = coordinate(-60, 380),
                      y2 = coordinate(-60, 260), xoffset = coordinate(-50, 500), yoffset = coordinate(-50, 500);
        std::vector<uint8_t> got = randomtarget(), want = got;
        usetarget(got);
        erase(x1, y1, x2, y2, xoffset, yoffset, pic.data());
        usetarget(want);
        referase(x1, y1, x2, y2, xoffset, yoffset, pic.data());
        ASSERT_TRUE(guardsintact(got));
        ASSERT_EQ(got, want) << x1 << " " << y1 << " " << x2 << " " << y2 << " " << xoffset << " " << yoffset << " "
                             << int(pic[0]) << "x" << int(pic[1]);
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
        back.resize(2 + back[0] * back[1], 99);
        const int16_t bx = coordinate(0, 300), by = coordinate(0, 300);
        std::vector<uint8_t> t = newtarget(0);
        usetarget(t);
        erase(0, 0, 319, 199, bx, by, back.data());
        const std::vector<uint8_t> background = t;
        draw(t, a, a.mode);
        int16_t x1, y1, x2, y2;
        calcrotarea(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), &x1, &y1, &x2, &y2);
        for (int y = 0; y < SCREENH; y++)
            for (int x = 0; x < SCREENW; x++)
                if (at(t, x, y) != background[GUARD + y * SCREENW + x]) {
                    ASSERT_TRUE(x >= x1 && x <= x2 && y >= y1 && y <= y2) << describe(a) << " at " << x << "," << y;
                }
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
        draw(t, a, 1);
        draw(t, a, 1);
        ASSERT_EQ(t, before) << describe(a);
    }
}

// The factors come from a quick sine unless a whole number lies close to
// the product; angles whose products sit on or next to a whole number, and
// their float neighbours, must still give the library's cut.
TEST(spriteprops, factorsarethelibrarysnexttowholenumbers)
{
    const float scales[] = {1, 0, -1, 2, 0.5f, 3, 1.0f / 3, 7.3f, -0.01f, 100, 1e-3f};
    for (int n = -256; n <= 256; n++)
        for (float s : scales) {
            const double g = s == 0 ? 1.0 : s;
            const float bases[] = {static_cast<float>(std::asin(n / 256.0)), static_cast<float>(std::acos(n / 256.0)),
                                   static_cast<float>(std::asin(n / 256.0 / g)),
                                   static_cast<float>(M_PI - std::asin(n / 256.0)),
                                   static_cast<float>(std::asin(n / 256.0) + 2 * M_PI * uniform(-50, 50))};
            for (float base : bases) {
                float a = base;
                for (int k = 0; k < 3; k++)
                    a = std::nextafter(a, -INFINITY);
                for (int k = 0; k < 7; k++, a = std::nextafter(a, INFINITY)) {
                    int32_t f[4];
                    rotfactors(a, s, &f[0], &f[1], &f[2], &f[3]);
                    const double d = a;
                    ASSERT_EQ(f[0], fixfactor(std::sin(d) * 256.0 * g)) << a << " " << s;
                    ASSERT_EQ(f[1], fixfactor(std::cos(d) * 256.0 * g)) << a << " " << s;
                    ASSERT_EQ(f[2], fixfactor(std::sin(-d) * 256.0 / g)) << a << " " << s;
                    ASSERT_EQ(f[3], fixfactor(std::cos(-d) * 256.0 / g)) << a << " " << s;
                }
            }
        }
}

argstype linkargs(int lo, int hi)
{
    argstype a;
    const int w = uniform(lo, hi), h = uniform(lo, hi);
    a.pic = makepic(w, h, [](int, int) { return static_cast<uint8_t>(uniform(0, 3) ? uniform(1, 255) : 0); });
    a.xoffset = static_cast<int16_t>(w >> 1);
    a.yoffset = static_cast<int16_t>(h >> 1);
    a.ang = uniform(0, 4) ? uniformf(0, 6.2832f) : static_cast<float>(uniform(0, 7) * M_PI / 4);
    a.scale = uniform(0, 4) ? 1.0f : pick({0.5f, 2.0f, 4.0f, 0.999f, 1.001f, -1.0f});
    a.mode = static_cast<WriteMode>(uniform(0, 1) ? 4 : uniform(0, 6));
    return a;
}

// Link-sized pictures as the sprite program draws them, with their centres
// in bands around all four screen edges and the corners, where the runs of
// a row are cut by the screen.
TEST(spriteprops, linksacrossthescreenedges)
{
    for (int i = 0; i < ROUNDS * 4; i++) {
        argstype a = linkargs(1, 40);
        const int band = uniform(0, 3);
        a.centerx = static_cast<int16_t>(band == 0   ? uniform(-30, 30)
                                         : band == 1 ? uniform(290, 350)
                                                     : uniform(-30, 350));
        a.centery = static_cast<int16_t>(band == 2   ? uniform(-30, 30)
                                         : band == 3 ? uniform(170, 230)
                                                     : uniform(-30, 230));
        expectplain(a);
    }
}

// The largest pictures: coordinates along a run use all 16 bits that hold
// them, and rows span the whole screen.
TEST(spriteprops, largestpictures)
{
    for (int i = 0; i < 60; i++) {
        argstype a = linkargs(200, 255);
        a.pic = makepic(uniform(0, 1) ? 255 : uniform(200, 255), 255,
                        [](int c, int r) { return static_cast<uint8_t>((c * 7 + r * 13) % 251 + (c & r & 1)); });
        a.xoffset = coordinate(-300, 300);
        a.yoffset = coordinate(-300, 300);
        a.centerx = coordinate(-100, 420);
        a.centery = coordinate(-100, 300);
        expectplain(a);
    }
}

} // namespace
