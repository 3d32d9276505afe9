// The sprite routines against their plain versions where the fuzz target
// (replayed in the suite from its corpus) is unlikely to go: factors next
// to whole numbers, link pictures across the screen edges, the largest
// pictures; on a target with guard bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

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
    usetarget(got);
    rotput(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), a.mode);
    usetarget(want);
    refrotput(a.centerx, a.centery, a.xoffset, a.yoffset, a.ang, a.scale, a.pic.data(), a.mode);
    ASSERT_TRUE(guardsintact(got)) << describe(a);
    ASSERT_EQ(got, want) << describe(a);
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
