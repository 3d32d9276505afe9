/*
 * Checks, bit for bit, the heading function and the follow-the-leader arithmetic of the bead
 * chain. Headings run clockwise from straight up on a screen whose y grows downward, from 0 to a
 * full turn. The follow tests lay a chain along row 100, shift a link or two, move the head with
 * followchain, and compare the new pose and the saved old one with values worked out by hand.
 * Expected floats are exact, so a change in rounding or in the order of operations can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chain.h"

namespace {

uint32_t bits(float f)
{
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Floats are compared bit for bit: -0 differs from 0, and no tolerance.
testing::AssertionResult samefloat(const char *gotexpr, const char *, float got, float want)
{
    if (bits(got) == bits(want))
        return testing::AssertionSuccess();
    char text[96];
    // %a shows the exact value and nine digits tell any two floats apart, so a difference in the
    // last bit is visible.
    std::snprintf(text, sizeof text, " is %a (%.9g), expected %a (%.9g)", got, got, want, want);
    return testing::AssertionFailure() << gotexpr << text;
}

#define EXPECT_FLOAT_BITS(got, want) EXPECT_PRED_FORMAT2(samefloat, got, want)

struct angcase {
    float x2, y2, want;
};

// Two identical points give a quarter turn, as if pointing right. In the last two, a sideways
// offset of 0.001 over 20 is lost to rounding, yet its sign still decides between a full turn and
// 0.
const angcase angcases[] = {
    {0, -1, 0},          {1, -1, 0.7853981f},  {1, 0, 1.5707964f},  {1, 1, 2.3561945f},         {0, 1, 3.1415927f},
    {-1, 1, 3.9269907f}, {-1, 0, 4.712389f},   {-1, -1, 5.497787f}, {0, 0, 1.5707964f},         {3, 4, 2.4980915f},
    {-3, 4, 3.7850938f}, {-4, -3, 5.3558903f}, {4, -3, 0.9272952f}, {-0.001f, -20, 6.2831855f}, {0.001f, -20, 0},
};

TEST(relang, headingsfromorigin)
{
    for (const angcase &c : angcases) {
        SCOPED_TRACE(testing::Message() << "to (" << c.x2 << ", " << c.y2 << ")");
        EXPECT_FLOAT_BITS(rel_ang(0, 0, c.x2, c.y2), c.want);
    }
}

TEST(relang, dependsonlyonthedifference)
{
    for (const angcase &c : angcases)
        EXPECT_FLOAT_BITS(rel_ang(50, 70, 50 + c.x2, 70 + c.y2), rel_ang(0, 0, c.x2, c.y2));
}

// A chain on row 100 from the head at `headx`, links `gap` apart to the
// right, each heading `ang`, each old pose marked with its own index.
void rowchain(segmenttype *segment, float headx, float gap, float ang)
{
    // The old-pose marks of the links behind the head are negative, so no position on this row can
    // be mistaken for one.
    for (int16_t n = 0; n < numsegments; n++)
        segment[n] = {headx + n * gap, 100, -1.0f * n, -2.0f * n, ang, -3.0f * n};
}

TEST(chain, placement)
{
    segmenttype segment[numsegments];
    placechain(segment, 160, 100);
    EXPECT_FLOAT_BITS(segment[0].x, 160.0f);
    EXPECT_FLOAT_BITS(segment[0].y, 100.0f);
    // 160 + 14.142135623730951 and 160 + 14 * 14.142135623730951, rounded
    // once to a float.
    EXPECT_FLOAT_BITS(segment[1].x, static_cast<float>(174.14213562373095));
    EXPECT_FLOAT_BITS(segment[1].y, static_cast<float>(114.14213562373095));
    EXPECT_FLOAT_BITS(segment[14].x, static_cast<float>(357.98989873223331));
    EXPECT_FLOAT_BITS(segment[14].y, static_cast<float>(297.98989873223331));
    for (int16_t n = 0; n < numsegments; n++) {
        SCOPED_TRACE(n);
        // The placed heading points down and right, away from the head; following turns a link
        // toward the one ahead.
        EXPECT_FLOAT_BITS(segment[n].ang, 2.3561945f);
        EXPECT_FLOAT_BITS(segment[n].oldx, segment[n].x);
        EXPECT_FLOAT_BITS(segment[n].oldy, segment[n].y);
        EXPECT_FLOAT_BITS(segment[n].oldang, segment[n].ang);
        if (n > 0) {
            // Both ends are already rounded to floats, so the length is only near 20.
            EXPECT_NEAR(std::hypot(segment[n].x - segment[n - 1].x, segment[n].y - segment[n - 1].y), 20.0, 1e-4);
        }
    }
}

TEST(chain, placementatnegativeposition)
{
    segmenttype segment[numsegments];
    placechain(segment, -3, 0);
    EXPECT_FLOAT_BITS(segment[0].x, -3.0f);
    EXPECT_FLOAT_BITS(segment[1].x, static_cast<float>(11.142135623730951));
}

struct followcase {
    const char *what;
    float linkx;   // link 1 on row 100, heading 1.0
    int16_t headx; // the head moves here, row 100
    float wantx;   // link 1 afterwards, still on row 100
    float wantang;
    bool moves; // whether link 1 takes a new old pose
};

// A link ends 20 from the head on its own side: 310 - 20 = 290. At 101.25 the distance 1.25 counts
// as 1, which gives 100 + 20 * 1.25 / 1 = 125. At exactly 20 the position stays but the old pose
// is still renewed.
const followcase followcases[] = {
    {"pulled in from 30", 130, 100, 120, 4.712389f, true}, {"exactly 20 away", 120, 100, 120, 4.712389f, true},
    {"closer than 1", 100.75f, 100, 100.75f, 1.0f, false}, {"between 1 and 2 away", 101.25f, 100, 125, 4.712389f, true},
    {"head jumps across", 10, 310, 290, 1.5707964f, true},
};

TEST(chain, followlinkone)
{
    for (const followcase &c : followcases) {
        SCOPED_TRACE(c.what);
        segmenttype segment[numsegments];
        rowchain(segment, 100, 20, 1.0f);
        segment[1].x = c.linkx;
        // Taken after x is changed, because this is the pose a moving link must save as its old
        // one.
        const segmenttype before = segment[1];
        followchain(segment, c.headx, 100);
        EXPECT_FLOAT_BITS(segment[0].x, static_cast<float>(c.headx));
        EXPECT_FLOAT_BITS(segment[1].x, c.wantx);
        EXPECT_FLOAT_BITS(segment[1].y, 100.0f);
        EXPECT_FLOAT_BITS(segment[1].ang, c.wantang);
        EXPECT_FLOAT_BITS(segment[1].oldx, c.moves ? before.x : before.oldx);
        EXPECT_FLOAT_BITS(segment[1].oldy, c.moves ? before.y : before.oldy);
        EXPECT_FLOAT_BITS(segment[1].oldang, c.moves ? before.ang : before.oldang);
    }
}

TEST(chain, skippedlinkstillleadsthenext)
{
    segmenttype segment[numsegments];
    rowchain(segment, 100, 20, 1.0f);
    segment[1].x = 100.75f;
    segment[2].x = 150.75f;
    followchain(segment, 100, 100);
    // Measured from link 1 where it stayed, 100.75 + 20, not from the head, which would give 120.
    EXPECT_FLOAT_BITS(segment[2].x, 120.75f);
    EXPECT_FLOAT_BITS(segment[2].ang, 4.712389f);
}

TEST(chain, overshootcomesbackinthenextframe)
{
    segmenttype segment[numsegments];
    rowchain(segment, 100, 20, 1.0f);
    segment[1].x = 101.25f;
    followchain(segment, 100, 100);
    EXPECT_FLOAT_BITS(segment[1].x, 125.0f);
    // Now 25 away, the link is pulled in to 100 + 20, and the overshoot becomes its old position.
    followchain(segment, 100, 100);
    EXPECT_FLOAT_BITS(segment[1].x, 120.0f);
    EXPECT_FLOAT_BITS(segment[1].oldx, 125.0f);
}

TEST(chain, everylinkfollowsthemovedlinkahead)
{
    segmenttype segment[numsegments];
    rowchain(segment, 100, 20, 4.712389f);
    followchain(segment, 90, 100);
    for (int16_t n = 1; n < numsegments; n++) {
        SCOPED_TRACE(n);
        // Each link is 30 from the moved one ahead and closes to 20. Measured from the old place
        // of the one ahead it would already be 20 away and stay at 100 + 20 * n.
        EXPECT_FLOAT_BITS(segment[n].x, static_cast<float>(90 + 20 * n));
        EXPECT_FLOAT_BITS(segment[n].y, 100.0f);
        EXPECT_FLOAT_BITS(segment[n].oldx, static_cast<float>(100 + 20 * n));
        EXPECT_FLOAT_BITS(segment[n].ang, 4.712389f);
    }
}

TEST(chain, diagonalfollowheading)
{
    // From (103, 104) toward the head at (100, 100): distance 5, so the link
    // is pushed out to (112, 116), heading up and to the left.
    segmenttype segment[numsegments];
    rowchain(segment, 100, 20, 1.0f);
    segment[1].x = 103;
    segment[1].y = 104;
    segment[2] = {112, 136, 0, 0, 0, 0};
    followchain(segment, 100, 100);
    // The offset (3, 4) scaled by 20 / 5 is (12, 16).
    EXPECT_FLOAT_BITS(segment[1].x, 112.0f);
    EXPECT_FLOAT_BITS(segment[1].y, 116.0f);
    EXPECT_FLOAT_BITS(segment[1].ang, rel_ang(0, 0, -3, -4));
}

} // namespace
