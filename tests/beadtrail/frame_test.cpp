// The kept turned images and the frame that keeps work between frames,
// against the plain routines: turnput against refrotput, whatever changed
// since the images were made, and quickframe against showframe over long
// pointer walks, back buffer and video memory, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "beadtrail.h"
#include "chain.h"
#include "erase.h"
#include "frame.h"
#include "framediff.h"
#include "picture.h"
#include "simpc.h"
#include "spriteref.h"
#include "spritetest.h"
#include "turncache.h"

namespace {

using bytes = std::vector<uint8_t>;

std::mt19937 rng(17);

int uniform(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

float uniformf(float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

bytes randompic(int lo, int hi)
{
    return makepic(uniform(lo, hi), uniform(lo, hi),
                   [](int, int) { return static_cast<uint8_t>(uniform(0, 3) ? uniform(1, 255) : 0); });
}

// One of a few random targets made once, a quarter of their bytes 0.
bytes randomtarget()
{
    static const std::vector<bytes> targets = [] {
        std::vector<bytes> ts;
        for (int k = 0; k < 4; k++) {
            bytes t = newtarget(0);
            for (int i = 0; i < SCREENSIZE; i++)
                t[GUARD + i] = static_cast<uint8_t>(uniform(0, 3) ? uniform(0, 255) : 0);
            ts.push_back(t);
        }
        return ts;
    }();
    return targets[uniform(0, 3)];
}

struct drawtype {
    int16_t centerx, centery, xoffset, yoffset;
    float ang, scale;
    WriteMode mode;
};

std::string describe(const drawtype &d, const bytes &pic)
{
    return "at " + std::to_string(d.centerx) + "," + std::to_string(d.centery) + " pivot " + std::to_string(d.xoffset) +
           "," + std::to_string(d.yoffset) + " ang " + std::to_string(d.ang) + " scale " + std::to_string(d.scale) +
           " mode " + std::to_string(d.mode) + " picture " + std::to_string(pic[0]) + "x" + std::to_string(pic[1]);
}

// turnput from a cache prepared with `pic` and refrotput draw the same
// bytes on the same target, and the rectangle is calcrotarea's.
void expectsame(turncachetype *cache, const bytes &pic, const drawtype &d)
{
    bytes got = randomtarget(), want = got;
    usetarget(got);
    ASSERT_TRUE(turnprepare(cache, pic.data(), d.xoffset, d.yoffset));
    const rotrecttype r = turnput(cache, d.centerx, d.centery, d.ang, d.scale, d.mode);
    usetarget(want);
    refrotput(d.centerx, d.centery, d.xoffset, d.yoffset, d.ang, d.scale, pic.data(), d.mode);
    ASSERT_TRUE(guardsintact(got)) << describe(d, pic);
    ASSERT_EQ(got, want) << describe(d, pic);
    int16_t x1, y1, x2, y2;
    refcalcrotarea(d.centerx, d.centery, d.xoffset, d.yoffset, d.ang, d.scale, pic.data(), &x1, &y1, &x2, &y2);
    const auto fit = [](int64_t v) {
        return static_cast<int16_t>(std::max<int64_t>(-32768, std::min<int64_t>(v, 32767)));
    };
    ASSERT_EQ(fit(r.minx), x1) << describe(d, pic);
    ASSERT_EQ(fit(r.miny), y1) << describe(d, pic);
    ASSERT_EQ(fit(r.maxx), x2) << describe(d, pic);
    ASSERT_EQ(fit(r.maxy), y2) << describe(d, pic);
}

// A link-sized draw: centres over the screen and across its edges, angles
// of any kind, now and then another scale or mode or an odd pivot.
drawtype randomdraw(const bytes &pic)
{
    drawtype d;
    d.centerx = static_cast<int16_t>(uniform(-40, 360));
    d.centery = static_cast<int16_t>(uniform(-40, 240));
    d.xoffset = static_cast<int16_t>(uniform(0, 5) ? pic[0] >> 1 : uniform(-20, 40));
    d.yoffset = static_cast<int16_t>(uniform(0, 5) ? pic[1] >> 1 : uniform(-20, 40));
    const int k = uniform(0, 9);
    d.ang = k < 7   ? uniformf(0, 6.2832f)
            : k < 9 ? static_cast<float>(uniform(-8, 8) * M_PI / 4)
                    : uniformf(-1e4f, 1e4f);
    const float scales[] = {1, 1, 1, 1, 0, -1, 0.5f, 2, 1.5f, 0.999f};
    d.scale = scales[uniform(0, 9)];
    d.mode = static_cast<WriteMode>(uniform(0, 5) ? 4 : uniform(-2, 8));
    return d;
}

TEST(turncache, drawsasrotputdoes)
{
    // A handful of pictures taken in turn, each drawn many times, so that
    // images are made, found again and dropped when the picture changes.
    std::vector<bytes> pics;
    for (int i = 0; i < 6; i++)
        pics.push_back(randompic(i == 0 ? 0 : 1, 40));
    turncachetype cache{};
    for (int round = 0; round < 300; round++) {
        const bytes &pic = pics[uniform(0, 5)];
        for (int i = 0; i < 20; i++)
            expectsame(&cache, pic, randomdraw(pic));
    }
    turnfree(&cache);
}

// The same angle, hence the same image, once more after each change; the
// cache must draw the changed picture, never the image it made before.
TEST(turncache, nevershowsanoldimage)
{
    struct change {
        const char *what;
        void (*apply)(bytes &pic, drawtype &d);
    };
    const change changes[] = {
        {"one pixel", [](bytes &pic, drawtype &) { pic[2 + pic.size() / 2] ^= 0x5a; }},
        {"every pixel",
         [](bytes &pic, drawtype &) {
             for (std::size_t i = 2; i < pic.size(); i++)
                 pic[i] = static_cast<uint8_t>(pic[i] * 7 + 1);
         }},
        {"a pixel made transparent", [](bytes &pic, drawtype &) { pic[2 + pic.size() / 3] = 0; }},
        {"the size, same bytes", [](bytes &pic, drawtype &) { std::swap(pic[0], pic[1]); }},
        {"a smaller picture in the same block",
         [](bytes &pic, drawtype &) { pic[0] = static_cast<uint8_t>(pic[0] - 3); }},
        {"the pivot", [](bytes &, drawtype &d) { d.xoffset++; }},
        {"the scale", [](bytes &, drawtype &d) { d.scale = 2; }},
        {"a scale giving the same turn factors", [](bytes &, drawtype &d) { d.scale = 1.0001f; }},
        {"the mode", [](bytes &, drawtype &d) { d.mode = 0; }},
        {"the angle by one float step", [](bytes &, drawtype &d) { d.ang = std::nextafter(d.ang, 10.0f); }},
    };
    for (const change &c : changes) {
        SCOPED_TRACE(c.what);
        bytes pic = makepic(17, 19, [](int x, int y) { return static_cast<uint8_t>((x * y) % 5 ? 40 + x + y : 0); });
        drawtype d{150, 90, 8, 9, 0.7f, 1.0f, 4};
        turncachetype cache{};
        expectsame(&cache, pic, d);
        c.apply(pic, d);
        expectsame(&cache, pic, d);
        d.centerx = 3; // and again somewhere else, cut by the edge
        expectsame(&cache, pic, d);
        turnfree(&cache);
    }
}

// Far more turn factors than the cache holds: images are given up and
// made again, always right, and the images' memory stays in its budget.
TEST(turncache, manyfactorsandeviction)
{
    const bytes pic = randompic(15, 20);
    bytes t = newtarget(0);
    turncachetype cache{};
    // Scales below 1/64 give back factors past 2^14, made with 64-bit sums.
    const float scales[] = {1, 0.75f, 1.25f, 2, 0.01f};
    for (int pass = 0; pass < 2; pass++)
        for (float scale : scales)
            for (int i = 0; i < 6000; i++) {
                drawtype d{static_cast<int16_t>(uniform(-20, 340)),
                           static_cast<int16_t>(uniform(-20, 220)),
                           static_cast<int16_t>(pic[0] >> 1),
                           static_cast<int16_t>(pic[1] >> 1),
                           static_cast<float>(i * (2 * M_PI / 6000)),
                           scale,
                           4};
                if (i % 7 == 0)
                    expectsame(&cache, pic, d);
                else {
                    usetarget(t);
                    ASSERT_TRUE(turnprepare(&cache, pic.data(), d.xoffset, d.yoffset));
                    turnput(&cache, d.centerx, d.centery, d.ang, d.scale, d.mode);
                }
                ASSERT_LE(cache.bytes, TURNBUDGET);
            }
    turnfree(&cache);
}

// Memory refused for the table or for images: rotput draws instead. For
// the copy of the picture: turnprepare says so.
TEST(turncache, memoryrefused)
{
    const bytes pic = randompic(10, 30);
    for (int refused = 1; refused <= 3; refused++) {
        SCOPED_TRACE(refused);
        sim_boot();
        sim_refusealloc(refused);
        turncachetype cache{};
        bytes t = randomtarget();
        usetarget(t);
        if (refused == 1) {
            EXPECT_FALSE(turnprepare(&cache, pic.data(), pic[0] >> 1, pic[1] >> 1));
            EXPECT_TRUE(guardsintact(t));
        }
        for (int i = 0; i < 50; i++)
            expectsame(&cache, pic, randomdraw(pic));
        turnfree(&cache);
        EXPECT_EQ(sim_liveblocks(), 0);
    }
}

// ---- whole frames ----------------------------------------------------------

// The pointer: laps of a loop, small random steps, stops, jumps across the
// screen, corners and edges, off the screen, and onto a link of the chain.
struct walktype {
    int x = 160, y = 100, lap = 0;
    int mode = 0, left = 0;

    void step(const segmenttype *segment)
    {
        if (left-- <= 0) {
            mode = uniform(0, 6);
            left = uniform(1, mode == 0 ? 400 : 60);
        }
        switch (mode) {
        case 0: // laps
            lap++;
            x = static_cast<int>(160 + 130 * std::sin(lap * 0.05));
            y = static_cast<int>(100 + 80 * std::sin(lap * 0.1));
            break;
        case 1: x += uniform(-6, 6), y += uniform(-6, 6); break;
        case 2: break;
        case 3: x = uniform(0, 319), y = uniform(0, 199); break;
        case 4: x = uniform(0, 1) * 319, y = uniform(0, 1) * 199; break;
        case 5: x = uniform(-40, 360), y = uniform(-40, 240); break;
        default: {
            const segmenttype &s = segment[uniform(1, numsegments - 1)];
            x = static_cast<int>(s.x) + uniform(-1, 1);
            y = static_cast<int>(s.y) + uniform(-1, 1);
        }
        }
    }
};

bytes loadshipped(const char *name)
{
    const std::string path = std::string(PICDIR) + "/" + name;
    Picture *p = loadptrpic(path.c_str());
    if (!p)
        return {};
    bytes b(p, p + 2 + p[0] * p[1]);
    dos_free(p);
    return b;
}

struct framerun {
    bytes bead, backg;
    bytes plainbuffer = bytes(SCREENSIZE), quickbuffer = bytes(SCREENSIZE);
    segmenttype plainchain[numsegments], quickchain[numsegments];
    frametype fr{};

    void start(int a, int b)
    {
        placechain(plainchain, static_cast<int16_t>(a), static_cast<int16_t>(b));
        placechain(quickchain, static_cast<int16_t>(a), static_cast<int16_t>(b));
        vmem = plainbuffer.data();
        erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, backg.data());
        quickbuffer = plainbuffer;
    }

    // One frame of each; false when a pixel of the back buffer or of video
    // memory differs.
    testing::AssertionResult frame(int x, int y)
    {
        vmem = plainbuffer.data();
        showframe(plainchain, static_cast<int16_t>(x), static_cast<int16_t>(y), bead.data(), backg.data());
        const bytes shown(mcgamem, mcgamem + SCREENSIZE);
        vmem = quickbuffer.data();
        quickframe(&fr, quickchain, static_cast<int16_t>(x), static_cast<int16_t>(y), bead.data(), backg.data());
        vmem = mcgamem;
        if (std::memcmp(plainchain, quickchain, sizeof plainchain) != 0)
            return testing::AssertionFailure() << "the chains differ";
        const std::string back = framediff(quickbuffer.data(), plainbuffer.data());
        if (!back.empty())
            return testing::AssertionFailure() << "the back buffers differ: " << back;
        const std::string shownnow = framediff(mcgamem, shown.data());
        if (!shownnow.empty())
            return testing::AssertionFailure() << "video memory differs: " << shownnow;
        return testing::AssertionSuccess();
    }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr long FRAMES = 20000;
#else
constexpr long FRAMES = 200000;
#endif

TEST(quickframe, showsthepixelsofshowframe)
{
    framerun run;
    run.bead = loadshipped("bead.pic");
    run.backg = loadshipped("backg1.pic");
    ASSERT_FALSE(run.bead.empty());
    ASSERT_FALSE(run.backg.empty());
    walktype walk;
    run.start(walk.x, walk.y);
    for (long f = 0; f < FRAMES; f++) {
        walk.step(run.quickchain);
        ASSERT_TRUE(run.frame(walk.x, walk.y)) << "frame " << f << " pointer " << walk.x << "," << walk.y;
    }
    freeframe(&run.fr);
}

// The pictures changed between frames, in place or for others of another
// size, and the back buffer written over: every frame still shows what
// showframe shows with them.
TEST(quickframe, changesbetweenframes)
{
    framerun run;
    run.bead = randompic(9, 21);
    run.backg = randompic(1, 40);
    walktype walk;
    run.start(walk.x, walk.y);
    for (long f = 0; f < 20000; f++) {
        if (f % 97 == 0)
            run.bead[2 + uniform(0, static_cast<int>(run.bead.size()) - 3)] ^= static_cast<uint8_t>(uniform(1, 255));
        if (f % 131 == 0)
            run.backg[2 + uniform(0, static_cast<int>(run.backg.size()) - 3)] ^= static_cast<uint8_t>(uniform(1, 255));
        if (f % 1009 == 0)
            run.bead = randompic(5, 31);
        if (f % 1511 == 0)
            run.backg = randompic(1, 60);
        if (f % 53 == 0) {
            const int x = uniform(0, 300), y = uniform(0, 180), colour = uniform(0, 255);
            for (int r = y; r < y + 20; r++)
                for (int c = x; c < x + 20; c++)
                    run.plainbuffer[r * SCREENW + c] = run.quickbuffer[r * SCREENW + c] = static_cast<uint8_t>(colour);
        }
        walk.step(run.quickchain);
        ASSERT_TRUE(run.frame(walk.x, walk.y)) << "frame " << f;
    }
    freeframe(&run.fr);
}

// With any one of its blocks refused, and with all of them refused, the
// frame falls back on the plain routines and shows the same pixels.
TEST(quickframe, memoryrefused)
{
    for (int refused = 0; refused <= 6; refused++) {
        SCOPED_TRACE(refused);
        sim_boot();
        framerun run;
        run.bead = loadshipped("bead.pic");
        run.backg = loadshipped("backg1.pic");
        const long before = sim_allocs();
        if (refused == 0)
            for (long n = 1; n <= 100000; n++)
                sim_refusealloc(before + n);
        else
            sim_refusealloc(before + refused);
        walktype walk;
        run.start(walk.x, walk.y);
        for (long f = 0; f < 500; f++) {
            walk.step(run.quickchain);
            ASSERT_TRUE(run.frame(walk.x, walk.y)) << "frame " << f;
        }
        freeframe(&run.fr);
        EXPECT_EQ(sim_liveblocks(), 0);
    }
}

} // namespace
