// The DOS build's x87 maths (dos/x87maths.cpp, compiled here for the host:
// the same instructions, the same control words) against the host's
// library, over every input that the chains produce along long random
// pointer walks. The chain's calls of asin and acos are caught on their
// way to the library (the link wraps them), so the inputs are the ones the
// program makes. Compared is what the program keeps: the heading stored
// as a float, and the sprite factors cut from sin and cos; the counts of
// results that differ in the last bit of the double are printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "chain.h"
#include "rotcorners.h"
#include "x87maths.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct calltype {
    double x;
    bool acos;
};

std::vector<calltype> calls;

} // namespace

extern "C" {
double __real_asin(double x);
double __real_acos(double x);

double __wrap_asin(double x)
{
    calls.push_back({x, false});
    return __real_asin(x);
}

double __wrap_acos(double x)
{
    calls.push_back({x, true});
    return __real_acos(x);
}
}

namespace {

uint64_t bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

long frames()
{
    const char *n = std::getenv("DOSMATHS_FRAMES");
    return n ? std::atol(n) : 300000;
}

// A pointer walk: small steps, straight runs along an axis (headings of
// exactly a quarter turn), stops, jumps anywhere and to the edges.
void walk(long n, uint32_t seed, std::set<float> *angles)
{
    std::mt19937 rng(seed);
    segmenttype segment[numsegments];
    int16_t x = 160, y = 100;
    placechain(segment, x, y);
    int mode = 0, left = 0;
    for (long f = 0; f < n; f++) {
        if (left-- <= 0) {
            mode = static_cast<int>(rng() % 5);
            left = static_cast<int>(rng() % 60);
        }
        const int dx = static_cast<int>(rng() % 17) - 8, dy = static_cast<int>(rng() % 17) - 8;
        switch (mode) {
        case 0: x += dx, y += dy; break;
        case 1: x += dx; break;
        case 2: y += dy; break;
        case 3: break;
        default:
            if (rng() % 8 == 0) {
                x = static_cast<int16_t>(rng() % 2 ? 0 : 319);
                y = static_cast<int16_t>(rng() % 200);
            } else {
                x = static_cast<int16_t>(rng() % 320);
                y = static_cast<int16_t>(rng() % 200);
            }
        }
        x = static_cast<int16_t>(std::clamp<int>(x, 0, 319));
        y = static_cast<int16_t>(std::clamp<int>(y, 0, 199));
        followchain(segment, x, y);
        for (int i = 1; i < numsegments; i++)
            angles->insert(segment[i].ang);
    }
}

TEST(X87Maths, HeadingsOfLongRandomWalksAsTheHostsAfterTheStore)
{
    std::set<float> angles;
    calls.clear();
    walk(frames(), 1, &angles);
    ASSERT_GT(calls.size(), 1000u);
    long lastbit = 0, stored = 0;
    for (const calltype &c : calls) {
        const double host = c.acos ? __real_acos(c.x) : __real_asin(c.x);
        const double dos = c.acos ? x87acos(c.x) : x87asin(c.x);
        lastbit += bits(host) != bits(dos);
        const double turn = c.acos ? pi : pi / 2;
        if (static_cast<float>(host + turn) != static_cast<float>(dos + turn)) {
            if (stored++ < 10)
                ADD_FAILURE() << (c.acos ? "acos(" : "asin(") << c.x << ") stored differently";
        }
    }
    std::printf("asin/acos: %zu calls, %ld differ in the double, %ld after the store to float\n", calls.size(), lastbit,
                stored);
    EXPECT_EQ(stored, 0);
}

TEST(X87Maths, SpriteFactorsOfEveryHeadingAsTheHosts)
{
    std::set<float> angles;
    walk(frames(), 2, &angles);
    // The headings placechain and the axis runs give, whatever the walk.
    for (double a : {0.0, pi / 2, pi, 3 * pi / 2, 3 * pi / 4, 2 * pi})
        angles.insert(static_cast<float>(a));
    long lastbit = 0, cut = 0;
    for (const float ang : angles) {
        const double a = ang;
        const double host[4] = {std::sin(a), std::cos(a), std::sin(-a), std::cos(-a)};
        const double dos[4] = {x87sin(a), x87cos(a), x87sin(-a), x87cos(-a)};
        for (int i = 0; i < 4; i++) {
            lastbit += bits(host[i]) != bits(dos[i]);
            if (fixfactor(host[i] * 256.0) != fixfactor(dos[i] * 256.0) && cut++ < 10)
                ADD_FAILURE() << "factor " << i << " of angle " << ang << " differs";
        }
    }
    std::printf("sin/cos: %zu headings, %ld of their values differ in the double, %ld factors differ\n", angles.size(),
                lastbit, cut);
    EXPECT_EQ(cut, 0);
}

// Both square roots are correctly rounded: every one must be the host's,
// bit for bit, for all whole squared lengths within the screen and beyond.
TEST(X87Maths, SquareRootsAreTheHostsBitForBit)
{
    long differ = 0;
    for (uint32_t k = 0; k < (1u << 22); k++)
        differ += bits(std::sqrt(static_cast<double>(k))) != bits(x87sqrt(k));
    std::mt19937_64 rng(3);
    for (int i = 0; i < 1000000; i++) {
        const double v = static_cast<double>(rng() >> 11) * 0x1p-20;
        differ += bits(std::sqrt(v)) != bits(x87sqrt(v));
    }
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(std::isnan(x87sqrt(-1.0)));
}

// Edges: exact values, odd arguments, and a control word given back.
TEST(X87Maths, EdgesAndTheCallersControlWord)
{
    EXPECT_EQ(x87asin(1.0), __real_asin(1.0));
    EXPECT_EQ(x87asin(-1.0), __real_asin(-1.0));
    EXPECT_EQ(x87acos(-1.0), __real_acos(-1.0));
    EXPECT_EQ(x87acos(1.0), 0.0);
    EXPECT_EQ(x87sin(0.0), 0.0);
    EXPECT_EQ(x87cos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(x87asin(1.5)));
    EXPECT_TRUE(std::isnan(x87acos(-2.0)));
    EXPECT_TRUE(std::isnan(x87sin(INFINITY)));
    EXPECT_TRUE(std::isnan(x87cos(NAN)));
    for (double far : {1e300, -3e12, 0x1p63}) {
        EXPECT_LE(std::fabs(x87sin(far)), 1.0) << far;
        EXPECT_LE(std::fabs(x87cos(far)), 1.0) << far;
    }
    uint16_t before, after;
    asm volatile("fnstcw %0" : "=m"(before));
    x87sin(1.0);
    x87sqrt(2.0);
    asm volatile("fnstcw %0" : "=m"(after));
    EXPECT_EQ(before, after);
}

} // namespace
