#include <gtest/gtest.h>

#include "windowmap.h"

namespace {

bool samebox(boxtype a, boxtype b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(windowmap, fitboxcentres4to3)
{
    struct {
        int w, h;
        boxtype box;
    } cases[] = {
        {960, 720, {0, 0, 960, 720}},   {1280, 1024, {0, 32, 1280, 960}}, // bars above and below
        {1000, 640, {73, 0, 853, 640}},                                   // 853.33 wide, bars left and right
        {700, 700, {0, 87, 700, 525}},  {641, 480, {0, 0, 640, 480}},     // one spare column, odd bar
        {1, 1, {0, 0, 1, 1}},           {0, 480, {0, 0, 0, 0}},           {640, -1, {0, 0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(samebox(fitbox(c.w, c.h), c.box)) << c.w << "x" << c.h;
}

TEST(windowmap, sharpfactorcoversthebox)
{
    struct {
        boxtype box;
        int k;
    } cases[] = {
        {{0, 0, 960, 720}, 4}, // 720 rows need 3.6 times 200
        {{0, 0, 640, 480}, 3}, {{0, 0, 320, 200}, 1}, {{0, 0, 321, 200}, 2}, {{0, 0, 10, 10}, 1}, {{0, 0, 0, 0}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sharpfactor(c.box), c.k) << c.box.w << "x" << c.box.h;
}

TEST(windowmap, windowscaleleavesroombutneverbelowtwo)
{
    struct {
        int w, h, k;
    } cases[] = {
        {1280, 1024, 3}, {1920, 1040, 3}, {2560, 1400, 5}, {3840, 2100, 7}, {800, 600, 2}, {640, 480, 2}, {0, 0, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowscale(c.w, c.h), c.k) << c.w << "x" << c.h;
}

TEST(windowmap, pointermapsamplespixelcentres)
{
    struct {
        int px, py, winw, winh, draww, drawh;
        int16_t x, y;
    } cases[] = {
        // 960x720: three window columns per picture column, 3.6 rows per row.
        {0, 0, 960, 720, 960, 720, 0, 0},
        {2, 3, 960, 720, 960, 720, 0, 0},
        {3, 4, 960, 720, 960, 720, 2, 1},
        {480, 7, 960, 720, 960, 720, 320, 2}, // 7.5 / 3.6 is row 2; 7 / 3.6 is not
        {959, 719, 960, 720, 960, 720, 638, 199},
        {479, 360, 960, 720, 960, 720, 318, 100},
        // Bars left and right: the box is columns 73..925.
        {72, 320, 1000, 640, 1000, 640, 0, 100},
        {73, 320, 1000, 640, 1000, 640, 0, 100},
        {75, 320, 1000, 640, 1000, 640, 0, 100}, // 2.5 px in: 0.94 of a column
        {76, 320, 1000, 640, 1000, 640, 2, 100},
        {925, 320, 1000, 640, 1000, 640, 638, 100},
        {999, 639, 1000, 640, 1000, 640, 638, 199},
        // Bars above and below: the box is rows 87..611.
        {350, 86, 700, 700, 700, 700, 320, 0},
        {350, 612, 700, 700, 700, 700, 320, 199},
        // A drawable twice the window: the pointer centre is 2p + 1.
        {1, 2, 480, 360, 960, 720, 2, 1},
        {0, 1, 480, 360, 960, 720, 0, 0},
        // Outside the window: clamped to the picture's edge.
        {-40, -3, 960, 720, 960, 720, 0, 0},
        {5000, 9000, 960, 720, 960, 720, 638, 199},
        // No window to map from: the centre.
        {10, 10, 0, 0, 0, 0, 320, 100},
    };
    for (const auto &c : cases) {
        const driverpos p = pointermap(c.px, c.py, c.winw, c.winh, c.draww, c.drawh);
        EXPECT_EQ(p.x, c.x) << c.px << "," << c.py << " in " << c.winw << "x" << c.winh;
        EXPECT_EQ(p.y, c.y) << c.px << "," << c.py << " in " << c.winw << "x" << c.winh;
    }
}

TEST(windowmap, widenpalettespreads6bitsover8)
{
    uint8_t dac[256][3] = {};
    const uint8_t set[][3] = {{0, 0, 0}, {63, 63, 63}, {1, 2, 3}, {32, 16, 42}, {69, 127, 255}};
    for (int i = 0; i < 5; i++)
        for (int c = 0; c < 3; c++)
            dac[i][c] = set[i][c];
    uint32_t argb[256];
    widenpalette(dac, argb);
    EXPECT_EQ(argb[0], 0xff000000u);
    EXPECT_EQ(argb[1], 0xffffffffu);
    EXPECT_EQ(argb[2], 0xff04080cu);
    EXPECT_EQ(argb[3], 0xff8241aau);
    EXPECT_EQ(argb[4], 0xff14ffffu); // only the low 6 bits count: 5, 63, 63
    EXPECT_EQ(argb[255], 0xff000000u);
}

TEST(windowmap, latchkeepsapressforreadsandtime)
{
    latchtype l = {};
    latchpress(&l, 1, 1000);
    // Many reads within a moment: still shown until the time has passed.
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(latchread(&l, 1000 + i), 1) << i;
    EXPECT_EQ(latchread(&l, 1000 + LATCHTIME), 1);
    EXPECT_EQ(latchread(&l, 1000 + LATCHTIME), 0);

    // Long after the press: still shown for LATCHREADS reads.
    latchpress(&l, 2, 0);
    for (long i = 0; i < LATCHREADS; i++)
        ASSERT_EQ(latchread(&l, 1000000), 2) << i;
    EXPECT_EQ(latchread(&l, 1000000), 0);
}

TEST(windowmap, latchedclickreachesthenextbuttontest)
{
    // A step reads x, y, x, y and then tests the buttons, the reads one
    // microsecond apart; a click lands after any of them and is over
    // before the next read. The step's own button test must see it.
    for (int phase = 0; phase < 5; phase++) {
        latchtype l = {};
        int64_t t = 0;
        for (int i = 0; i < phase; i++)
            latchread(&l, t++);
        latchpress(&l, 1, t);
        uint16_t seen = 0;
        for (int i = phase; i < 5; i++)
            seen = latchread(&l, t++);
        EXPECT_EQ(seen, 1) << phase;
    }
}

TEST(windowmap, latchaddsbitsandrestarts)
{
    latchtype l = {};
    latchpress(&l, 1, 0);
    for (long i = 0; i < LATCHREADS - 1; i++)
        latchread(&l, LATCHTIME);
    latchpress(&l, 4, LATCHTIME);
    for (long i = 0; i < LATCHREADS - 1; i++)
        ASSERT_EQ(latchread(&l, 2 * LATCHTIME), 5);
    EXPECT_EQ(latchread(&l, 2 * LATCHTIME), 5);
    EXPECT_EQ(latchread(&l, 2 * LATCHTIME), 0);
}

TEST(windowmap, trailshowseverysampleinorder)
{
    trailtype tr;
    trailreset(&tr, {320, 100}, 16000);
    for (long i = 0; i < TRAILREADS; i++)
        ASSERT_EQ(trailread(&tr, 0).x, 320);
    EXPECT_FALSE(trailpending(&tr));
    for (int16_t i = 0; i < 10; i++)
        trailpush(&tr, {static_cast<int16_t>(2 * i), i}, 100);
    EXPECT_TRUE(trailpending(&tr));
    for (int16_t i = 0; i < 10; i++) {
        for (long r = 0; r < TRAILREADS; r++) {
            const driverpos p = trailread(&tr, 200);
            ASSERT_EQ(p.x, 2 * i);
            ASSERT_EQ(p.y, i);
        }
    }
    EXPECT_FALSE(trailpending(&tr));
    EXPECT_EQ(trailread(&tr, 300).y, 9); // the last sample holds
}

TEST(windowmap, trailskipsstalesamplesbutkeepsthenewest)
{
    trailtype tr;
    trailreset(&tr, {0, 0}, 16000);
    for (long i = 0; i < TRAILREADS; i++)
        trailread(&tr, 0);
    trailpush(&tr, {2, 1}, 1000);
    trailpush(&tr, {4, 2}, 2000);
    trailpush(&tr, {6, 3}, 30000);
    trailpush(&tr, {8, 4}, 31000);
    EXPECT_EQ(trailread(&tr, 40000).y, 3); // 1 and 2 are more than 16 ms old
    for (long i = 1; i < TRAILREADS; i++)
        trailread(&tr, 40000);
    EXPECT_EQ(trailread(&tr, 40000).y, 4);

    for (long i = 1; i < TRAILREADS; i++)
        trailread(&tr, 40000);
    trailpush(&tr, {10, 5}, 0);
    EXPECT_EQ(trailread(&tr, 99999999).y, 5); // stale, but the newest
}

TEST(windowmap, trailfulldropstheoldest)
{
    trailtype tr;
    trailreset(&tr, {0, 0}, 1000000);
    for (long i = 0; i < TRAILREADS; i++)
        trailread(&tr, 0);
    for (int i = 0; i < TRAILSIZE + 3; i++)
        trailpush(&tr, {0, static_cast<int16_t>(i)}, 0);
    EXPECT_EQ(trailread(&tr, 0).y, 3);
}

TEST(windowmap, presentskeeptherateandfollowslowinput)
{
    const int64_t iv = 16666;
    EXPECT_FALSE(presentdue(false, 100000, 0));
    EXPECT_FALSE(presentdue(true, 99, 100));
    EXPECT_TRUE(presentdue(true, 100, 100));
    EXPECT_EQ(presentnext(iv + 900, iv, iv), 2 * iv - iv / PRESENTCREEP); // late: the rate stays
    EXPECT_EQ(presentnext(5 * iv, iv, iv), 6 * iv - PRESENTSLACK);        // after a pause: anew
    EXPECT_EQ(presentnext(iv + PRESENTSLACK + 7, iv, iv), 2 * iv + 7);    // late by more than the slack
    struct {
        int64_t every; // a new picture this often, presented as soon as due
        int64_t gap;   // the least time from picture to present over the run
        int64_t most;  // the most time from picture to present
        long presents;
    } cases[] = {
        {700, 0, iv, 1000000 / iv},               // fast input: one present a refresh
        {iv, 0, 0, 1000000 / iv},                 // input at the refresh rate: at once
        {iv - 1000, 0, iv, 1000000 / iv},         // a little faster: the rate holds
        {iv + 3000, 0, 0, 1000000 / (iv + 3000)}, // slower: at once
        {3 * iv, 0, 0, 1000000 / (3 * iv)},
    };
    for (const auto &c : cases) {
        int64_t next = 0, most = 0;
        long presents = 0;
        for (int64_t t = 0; t < 1000000; t += c.every) {
            // The poll waits for the picture or for `next`, whichever is later.
            const int64_t at = t > next ? t : next;
            ASSERT_TRUE(presentdue(true, at, next));
            if (at < t + c.every) { // else a newer picture takes its place
                next = presentnext(at, next, iv);
                most = at - t > most ? at - t : most;
                presents++;
            }
        }
        EXPECT_LE(most, c.most) << c.every;
        EXPECT_GE(presents, c.presents - 1) << c.every;
        EXPECT_LE(presents, c.presents + 2) << c.every;
    }
}

TEST(windowmap, presentscomebacktoinputafteralateone)
{
    // A picture every refresh; one present comes 6 ms late. The presents
    // after it must soon follow the pictures at once again.
    const int64_t iv = 16666;
    int64_t next = 0;
    for (int k = 0; k < 200; k++) {
        const int64_t t = k * iv;
        int64_t at = t > next ? t : next;
        if (k == 10)
            at += 6000;
        next = presentnext(at, next, iv);
        if (k > 60) {
            ASSERT_EQ(at - t, 0) << "picture " << k;
        }
    }
}

TEST(windowmap, pollwaitsonlywhennothingisnew)
{
    struct {
        bool pending, changed;
        int64_t now, next, wait;
    } cases[] = {
        {true, false, 5000, 0, 0},         // input the program has not read
        {true, true, 5000, 9000, 0},       //
        {false, false, 5000, 0, IDLEWAIT}, // all seen and shown: until input
        {false, true, 5000, 16666, 11666}, // changed: until the next present
        {false, true, 20000, 16666, 0},    // changed and due
    };
    for (const auto &c : cases)
        EXPECT_EQ(pollwait(c.pending, c.changed, c.now, c.next), c.wait) << c.now;
}

TEST(windowmap, sharpcapboundsthestagebythedisplay)
{
    struct {
        boxtype box;
        int dispw, disph, k;
    } cases[] = {
        {{0, 0, 960, 720}, 1280, 1024, 4}, // fits the display: as sharp as ever
        {{0, 0, 1280, 960}, 1280, 1024, 5},
        {{0, 0, 16000, 12000}, 1280, 1024, 5},           // larger than the display: what it needs
        {{0, 0, 16000, 12000}, 16000, 16000, SHARPMOST}, // and never beyond the ceiling
        {{0, 0, 2880, 2160}, 3840, 2160, 11},
        {{0, 0, 640, 480}, 0, 0, 3}, // no display known: the ceiling only
    };
    for (const auto &c : cases)
        EXPECT_EQ(sharpcap(c.box, c.dispw, c.disph), c.k) << c.box.w << "x" << c.box.h;
}

} // namespace
