// beadtrail as a whole on the simulated PC: start, frames, shutdown, errors.
//
// Each test runs in a fresh temporary folder holding the pictures it needs.
// The mouse answers by read number, in the order the program must read:
// x and y once after the reset, the wait for the buttons to be up, then per
// frame the button test, x and y; after the last frame a press, held for a
// few reads, then the release. What the screen shows at every button test
// is kept and compared with a frame built here from the chain alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "beadtrail.h"
#include "chain.h"
#include "framediff.h"
#include "screen.h"
#include "simpc.h"
#include "spriteref.h"
#include "tempdirtest.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;
using point = std::pair<int16_t, int16_t>;

// ---- pictures ------------------------------------------------------------

bytes makepicture(int w, int h, uint8_t (*f)(int c, int r))
{
    bytes p{static_cast<uint8_t>(w), static_cast<uint8_t>(h)};
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            p.push_back(f(c, r));
    return p;
}

// Odd sizes (the pivot rounds down), no symmetry, and transparent holes.
bytes testbead()
{
    return makepicture(15, 13, [](int c, int r) -> uint8_t {
        return (c * 7 + r * 3) % 5 == 0 ? 0 : static_cast<uint8_t>(32 + c + 15 * r);
    });
}

bytes testbackground()
{
    return makepicture(7, 5, [](int c, int r) -> uint8_t { return static_cast<uint8_t>(1 + c + 7 * r); });
}

void writefile(const std::string &name, const bytes &data)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

bytes readfile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- the expected screen -------------------------------------------------

int clampto(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

int screencoord(float v)
{
    return static_cast<int>(std::trunc(v));
}

// The tiled background with the 14 links at their poses, tail first, by
// the plain rules.
bytes expectedscreen(const segmenttype *segment, const bytes &bead, const bytes &backg)
{
    bytes screen(SCREENSIZE);
    refbeadscreen(screen.data(), segment, bead.data(), backg.data());
    return screen;
}

testing::AssertionResult samescreen(const bytes &got, const bytes &want)
{
    const std::string diff = framediff(got.data(), want.data());
    if (diff.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << diff;
}

// ---- the mouse and what the screen showed --------------------------------

struct script {
    point start{160, 100};   // pointer at the reset (screen units)
    long held = 0;           // reads the button is still down at the start
    std::vector<point> path; // the pointer for each frame
    long endheld = 3;        // reads the ending press stays after it is seen
};

struct observed {
    std::vector<bytes> shown; // video memory at every frame's button test
    bool drawnearly = false;  // anything on the screen before the first frame
    bool overran = false;     // reads after the release
    long liveatstart = -1;    // blocks held at the first read
    long allocsatstart = -1;
    bool backbuffer = false; // vmem elsewhere than video memory
    std::vector<std::string> eventsatstart;
    std::vector<long> liveatrelease; // blocks held during the release wait
    std::vector<uint8_t> modeatrelease;
};

// What the simulated PC's callbacks are handed: the script and what they
// saw of the run.
struct runtype {
    const script *plan;
    observed seen;
};

long totalreads(const script &s)
{
    return 2 + s.held + 1 + 3 * static_cast<long>(s.path.size()) + 1 + s.endheld + 1;
}

// Where read r falls: -1 before the frame loop, else 3k for frame k's
// button test (k = path size for the test that sees the press), 3k + 1 and
// 3k + 2 for its x and y, and beyond for the release wait.
long loopread(const script &s, long r)
{
    return r - (3 + s.held);
}

bool iszero(const uint8_t *p)
{
    for (int i = 0; i < SCREENSIZE; i++)
        if (p[i])
            return false;
    return true;
}

// The x read of a pair answers the right column and a wrong row, the y
// read the other way round: reading y first would go astray.
mousestate pointer(point p, uint16_t buttons, long read, bool xread)
{
    const int16_t x = static_cast<int16_t>(xread ? p.first : (p.first + 37) % 320);
    const int16_t y = static_cast<int16_t>(xread ? (p.second + 53) % 200 : p.second);
    // Odd driver columns halve to the same screen column.
    return mousestate{buttons, static_cast<int16_t>(2 * x + (read & 1)), y};
}

mousestate answer(void *ctx, long r)
{
    const script &s = *static_cast<runtype *>(ctx)->plan;
    const long frames = static_cast<long>(s.path.size());
    const long l = loopread(s, r);
    if (l < 0)
        return pointer(s.start, r >= 2 && r < 2 + s.held, r, r == 0);
    const long k = l / 3;
    if (k < frames)
        return pointer(s.path[k], 0, r, l % 3 == 1);
    const point last = frames ? s.path.back() : s.start;
    const long e = l - 3 * frames; // 0: the button test that sees the press
    return pointer(last, e <= s.endheld, r, true);
}

void watch(void *ctx, long r)
{
    const script &plan = *static_cast<runtype *>(ctx)->plan;
    observed &seen = static_cast<runtype *>(ctx)->seen;
    const long l = loopread(plan, r);
    const uint8_t *video = vga_memory();
    if (r == 0) {
        seen.liveatstart = sim_liveblocks();
        seen.allocsatstart = sim_allocs();
        seen.eventsatstart = sim_events();
        seen.backbuffer = vmem != video;
    }
    if (l < 0 && !iszero(video))
        seen.drawnearly = true;
    const long frames = static_cast<long>(plan.path.size());
    if (l >= 0 && l % 3 == 0 && l / 3 <= frames)
        seen.shown.emplace_back(video, video + SCREENSIZE);
    if (l > 3 * frames) {
        seen.liveatrelease.push_back(sim_liveblocks());
        seen.modeatrelease.push_back(sim_modes().empty() ? 0 : sim_modes().back());
    }
    if (r >= totalreads(plan)) {
        seen.overran = true;
        if (r > totalreads(plan) + 100000) {
            std::fprintf(stderr, "beadtrail kept reading the mouse after the release\n");
            std::abort();
        }
    }
}

struct outcome {
    int status;
    std::string out, err;
    observed seen;
};

outcome runbeadtrail(const script &s)
{
    runtype run = {&s, observed()};
    sim_source(answer, &run);
    sim_onread(watch, &run);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = beadtrailmain();
    sim_source(nullptr, nullptr);
    sim_onread(nullptr, nullptr);
    outcome o{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr(), run.seen};
    return o;
}

// The screens the program must show for this script: black before the
// first frame, then one per frame.
std::vector<bytes> expectedscreens(const script &s, const bytes &bead, const bytes &backg)
{
    std::vector<bytes> screens{bytes(SCREENSIZE)};
    segmenttype segment[numsegments];
    placechain(segment, s.start.first, s.start.second);
    for (const point &p : s.path) {
        followchain(segment, p.first, p.second);
        screens.push_back(expectedscreen(segment, bead, backg));
    }
    return screens;
}

// A long pointer path: runs, jumps and rests along one axis at a time, and
// now and then onto link 1 itself (closer than a pixel: it stays put;
// *stays counts those frames). The two reads of a frame answer the same
// point, so a jump along both axes is exact here too.
std::vector<point> randompath(unsigned seed, int frames, point start, int *stays)
{
    std::mt19937 rng(seed);
    std::vector<point> path;
    segmenttype segment[numsegments];
    placechain(segment, start.first, start.second);
    point p = start;
    for (int i = 0; i < frames; i++) {
        const unsigned kind = rng() % 16;
        const bool alongx = rng() % 2;
        int16_t &v = alongx ? p.first : p.second;
        const int limit = alongx ? 319 : 199;
        if (kind < 9)
            v = static_cast<int16_t>(clampto(v + static_cast<int>(rng() % 41) - 20, 0, limit));
        else if (kind < 12)
            v = static_cast<int16_t>(rng() % (limit + 1));
        else if (kind == 12)
            p = {static_cast<int16_t>(clampto(screencoord(segment[1].x), 0, 319)),
                 static_cast<int16_t>(clampto(screencoord(segment[1].y), 0, 199))};
        path.push_back(p);
        const float oldx = segment[1].x, oldy = segment[1].y;
        followchain(segment, p.first, p.second);
        *stays += segment[1].x == oldx && segment[1].y == oldy && segment[1].oldx != oldx;
    }
    return path;
}

// ---- fixture -------------------------------------------------------------

class beadtrail : public tempdirtest {
protected:
    void pictures(const bytes &bead, const bytes &backg)
    {
        writefile("bead.pic", bead);
        writefile("backg1.pic", backg);
    }

    // Runs the script and checks every screen shown and a clean end; what
    // the run saw goes to *seenout, for further checks.
    void runandcompare(const script &s, const bytes &bead, const bytes &backg, observed *seenout = nullptr)
    {
        const std::vector<bytes> want = expectedscreens(s, bead, backg);
        const outcome o = runbeadtrail(s);
        const observed &seen = o.seen;
        if (seenout)
            *seenout = seen;
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(seen.drawnearly);
        EXPECT_FALSE(seen.overran);
        EXPECT_EQ(sim_reads(), totalreads(s));
        EXPECT_EQ(sim_liveblocks(), 0);
        ASSERT_EQ(seen.shown.size(), want.size());
        for (std::size_t k = 0; k < want.size(); k++)
            ASSERT_TRUE(samescreen(seen.shown[k], want[k])) << "screen " << k << " of " << want.size();
    }
};

// ---- start, frames and end -----------------------------------------------

TEST_F(beadtrail, callorderandshutdown)
{
    pictures(testbead(), testbackground());
    bios_setmode(1); // a mode other than the boot mode, to be restored
    script s;
    s.path = {{160, 100}, {150, 100}, {150, 90}};
    s.endheld = 5;
    observed seen;
    runandcompare(s, testbead(), testbackground(), &seen);
    // Pictures and back buffer were all there before the first mouse read,
    // which came after the mode was saved, 13h set and the mouse reset.
    EXPECT_EQ(seen.allocsatstart, 3);
    EXPECT_EQ(seen.liveatstart, 3);
    EXPECT_TRUE(seen.backbuffer);
    EXPECT_EQ(seen.eventsatstart, (std::vector<std::string>{"setmode 1", "getmode", "setmode 19", "reset"}));
    EXPECT_EQ(sim_events(), (std::vector<std::string>{"setmode 1", "getmode", "setmode 19", "reset", "setmode 1"}));
    // The release is waited for with both pictures freed and the mode back.
    ASSERT_EQ(seen.liveatrelease.size(), 6u);
    for (std::size_t i = 0; i < seen.liveatrelease.size(); i++) {
        EXPECT_EQ(seen.liveatrelease[i], 1);
        EXPECT_EQ(seen.modeatrelease[i], 1);
    }
    EXPECT_EQ(vmem, vga_memory());
}

TEST_F(beadtrail, picturesloadedbeforethescreenchanges)
{
    // Refusing the background's memory shows the order: nothing of the
    // screen or the mouse has happened yet, and the link picture is freed.
    pictures(testbead(), testbackground());
    sim_refusealloc(3);
    const outcome o = runbeadtrail(script());
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(sim_events(), std::vector<std::string>{"refuse 37"});
    EXPECT_EQ(sim_reads(), 0);
    EXPECT_EQ(sim_liveblocks(), 0);
    EXPECT_EQ(o.err, "beadtrail: cannot load \"backg1.pic\": not enough memory\n");
}

TEST_F(beadtrail, buttonheldatstart)
{
    pictures(testbead(), testbackground());
    script s;
    s.held = 40;
    s.path = {{100, 50}, {110, 50}, {110, 70}};
    runandcompare(s, testbead(), testbackground());
}

TEST_F(beadtrail, pressatthefirsttest)
{
    pictures(testbead(), testbackground());
    script s;
    s.endheld = 25;
    const outcome o = runbeadtrail(s);
    EXPECT_EQ(o.status, 0);
    // No frame was copied: the screen stayed as mode 13h left it.
    EXPECT_FALSE(o.seen.drawnearly);
    ASSERT_EQ(o.seen.shown.size(), 1u);
    EXPECT_TRUE(iszero(vga_memory()));
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
    // It returned at the first read that found the button up.
    EXPECT_EQ(sim_reads(), totalreads(s));
    EXPECT_FALSE(o.seen.overran);
    EXPECT_EQ(sim_liveblocks(), 0);
}

TEST_F(beadtrail, linkjustleftofcolumnzero)
{
    // Placed at (0, 100), link 1 sits at (14.14, 114.14); the head at
    // (20, 114) is under 6 pixels from it, so link 1 is pushed out to a
    // column between -1 and 0, and is drawn centred on column 0.
    pictures(testbead(), testbackground());
    script s;
    s.start = {0, 100};
    s.path = {{20, 114}};
    segmenttype segment[numsegments];
    placechain(segment, 0, 100);
    followchain(segment, 20, 114);
    ASSERT_LT(segment[1].x, 0.0f);
    ASSERT_GT(segment[1].x, -1.0f);
    observed seen;
    runandcompare(s, testbead(), testbackground(), &seen);
    // Centred on column -1 it would look different.
    segment[1].x = -1;
    const bytes atminusone = expectedscreen(segment, testbead(), testbackground());
    EXPECT_FALSE(samescreen(seen.shown[1], atminusone));
}

TEST_F(beadtrail, longrandompaths)
{
    pictures(testbead(), testbackground());
    int stays = 0;
    for (unsigned seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(seed);
        sim_boot();
        script s;
        s.start = {static_cast<int16_t>(seed * 90), static_cast<int16_t>(seed * 40)};
        s.path = randompath(seed, 300, s.start, &stays);
        runandcompare(s, testbead(), testbackground());
    }
    EXPECT_GT(stays, 0);
}

TEST_F(beadtrail, shippedpictures)
{
    const fs::path shipped = PICDIR;
    const bytes bead = readfile(shipped / "bead.pic"), backg = readfile(shipped / "backg1.pic");
    ASSERT_GE(bead.size(), 2u);
    ASSERT_GE(backg.size(), 2u);
    pictures(bead, backg);
    script s;
    int stays = 0;
    s.path = randompath(7, 200, s.start, &stays);
    runandcompare(s, bead, backg);
}

TEST_F(beadtrail, emptylinkpicture)
{
    // A link picture without pixels draws nothing: only the background.
    pictures({0, 0}, testbackground());
    script s;
    s.path = {{10, 10}, {300, 190}};
    runandcompare(s, {0, 0}, testbackground());
}

// ---- failures ------------------------------------------------------------

TEST_F(beadtrail, nomemoryforthebackbuffer)
{
    pictures(testbead(), testbackground());
    sim_refusealloc(1);
    const outcome o = runbeadtrail(script());
    EXPECT_EQ(o.out, "Insufficient memory.\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(sim_allocs(), 1); // no picture was loaded
    EXPECT_EQ(sim_events(), std::vector<std::string>{"refuse 64000"});
    EXPECT_TRUE(sim_modes().empty());
    EXPECT_EQ(sim_reads(), 0);
    EXPECT_EQ(sim_liveblocks(), 0);
    EXPECT_EQ(vmem, vga_memory());
}

struct badcase {
    const char *what;
    const char *file;   // the file made bad
    bytes content;      // its bytes
    bool directory;     // a folder of that name instead
    long refuse;        // the allocation refused, 0 for none
    std::string reason; // after the file name in the message
};

const badcase badcases[] = {
    {"empty link picture file", "bead.pic", {}, false, 0, "the file is shorter than its 2-byte header"},
    {"link picture without height", "bead.pic", {15}, false, 0, "the file is shorter than its 2-byte header"},
    {"link picture is a folder", "bead.pic", {}, true, 0, "Is a directory"},
    {"no memory for the link picture", "bead.pic", testbead(), false, 2, "not enough memory"},
    {"empty background file", "backg1.pic", {}, false, 0, "the file is shorter than its 2-byte header"},
    {"background of width 0",
     "backg1.pic",
     {0, 5},
     false,
     0,
     "a background needs at least one pixel, this one is 0 x 5"},
    {"background of height 0",
     "backg1.pic",
     {9, 0, 4, 4},
     false,
     0,
     "a background needs at least one pixel, this one is 9 x 0"},
};

TEST_F(beadtrail, badpictures)
{
    for (const badcase &c : badcases) {
        SCOPED_TRACE(c.what);
        sim_boot();
        fs::remove_all("bead.pic");
        fs::remove_all("backg1.pic");
        pictures(testbead(), testbackground());
        fs::remove(c.file);
        if (c.directory)
            fs::create_directory(c.file);
        else
            writefile(c.file, c.content);
        if (c.refuse)
            sim_refusealloc(c.refuse);
        const outcome o = runbeadtrail(script());
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "beadtrail: cannot load \"" + std::string(c.file) + "\": " + c.reason + "\n");
        // The screen and the mouse were never touched, all memory is back.
        EXPECT_EQ(sim_events().size(), c.refuse ? 1u : 0u);
        EXPECT_TRUE(sim_modes().empty());
        EXPECT_EQ(sim_reads(), 0);
        EXPECT_EQ(sim_liveblocks(), 0);
    }
}

// A picture short of its pixels is used at full size, the missing pixels
// colour 0, after one warning line.
TEST_F(beadtrail, shortpicturesrunwithawarning)
{
    const struct {
        const char *file;
        bytes content;
        const char *says;
    } cases[] = {
        {"bead.pic", {15, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "lacks 185 of its 197 bytes"},
        {"backg1.pic", {7, 5, 1}, "lacks 34 of its 37 bytes"},
        {"backg1.pic", {7, 5}, "lacks 35 of its 37 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        sim_boot();
        pictures(testbead(), testbackground());
        writefile(c.file, c.content);
        bytes whole = c.content;
        whole.resize(2u + whole[0] * whole[1], 0);
        const bool bead = std::string(c.file) == "bead.pic";
        script s;
        s.path = {{160, 100}, {150, 100}, {150, 90}, {40, 20}};
        const std::vector<bytes> want = expectedscreens(s, bead ? whole : testbead(), bead ? testbackground() : whole);
        const outcome o = runbeadtrail(s);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err,
                  "beadtrail: warning: \"" + std::string(c.file) + "\" " + c.says + "; their pixels are colour 0\n");
        EXPECT_EQ(sim_liveblocks(), 0);
        ASSERT_EQ(o.seen.shown.size(), want.size());
        for (std::size_t k = 0; k < want.size(); k++)
            EXPECT_TRUE(samescreen(o.seen.shown[k], want[k])) << "screen " << k;
    }
}

std::string exefolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

TEST_F(beadtrail, missingpictures)
{
    for (const char *name : {"bead.pic", "backg1.pic"}) {
        SCOPED_TRACE(name);
        const std::string share = exefolder() + "/../share/beadtrail";
        for (const std::string &dir : {exefolder(), share, std::string(DATADIR)})
            if (fs::exists(dir + "/" + name))
                GTEST_SKIP() << dir << " holds " << name << ": it cannot be missing here";
        sim_boot();
        pictures(testbead(), testbackground());
        fs::remove(name);
        const outcome o = runbeadtrail(script());
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "beadtrail: cannot load \"" + std::string(name) +
                             "\": No such file or directory (looked in the current directory, " + exefolder() + ", " +
                             share + " and " DATADIR ")\n");
        EXPECT_TRUE(sim_events().empty());
        EXPECT_EQ(sim_reads(), 0);
        EXPECT_EQ(sim_liveblocks(), 0);
    }
}

// ---- where pictures are looked for ---------------------------------------

class findpictest : public beadtrail {
protected:
    void SetUp() override
    {
        beadtrail::SetUp();
        fs::create_directory("a");
        fs::create_directory("b");
    }

    // Which copy was loaded: pictures of 1 x 1 whose one pixel names it.
    int found(const char *const *dirs, int16_t ndirs)
    {
        testing::internal::CaptureStderr();
        Picture *pic = findpic("bead.pic", dirs, ndirs, false);
        err = testing::internal::GetCapturedStderr();
        const int which = pic ? pic[2] : 0;
        dos_free(pic);
        return which;
    }

    std::string err;
};

TEST_F(findpictest, firstfolderthathasitwins)
{
    const std::string a = (tmp / "a").string(), b = (tmp / "b").string();
    const char *const dirs[] = {"", a.c_str(), nullptr, b.c_str()};
    writefile("b/bead.pic", {1, 1, 3});
    EXPECT_EQ(found(dirs, 4), 3);
    writefile("a/bead.pic", {1, 1, 2});
    EXPECT_EQ(found(dirs, 4), 2);
    writefile("bead.pic", {1, 1, 1});
    EXPECT_EQ(found(dirs, 4), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(sim_liveblocks(), 0);
}

TEST_F(findpictest, afileinthewaystopsthesearch)
{
    const std::string a = (tmp / "a").string();
    const char *const dirs[] = {"", a.c_str()};
    writefile("a/bead.pic", {1, 1, 2});
    fs::create_directory("bead.pic");
    EXPECT_EQ(found(dirs, 2), 0);
    EXPECT_EQ(err, "beadtrail: cannot load \"bead.pic\": Is a directory\n");
    fs::remove("bead.pic");
    writefile("bead.pic", {3});
    EXPECT_EQ(found(dirs, 2), 0);
    EXPECT_EQ(err, "beadtrail: cannot load \"bead.pic\": the file is shorter than its 2-byte header\n");
    fs::remove("bead.pic");
    fs::create_symlink("bead.pic", "bead.pic");
    EXPECT_EQ(found(dirs, 2), 0);
    EXPECT_EQ(err, "beadtrail: cannot load \"bead.pic\": Too many levels of symbolic links\n");
}

TEST_F(findpictest, missingeverywhere)
{
    const std::string a = (tmp / "a").string(), b = (tmp / "b").string();
    const char *const dirs[] = {a.c_str(), nullptr, b.c_str(), ""};
    EXPECT_EQ(found(dirs, 4), 0);
    EXPECT_EQ(err, "beadtrail: cannot load \"bead.pic\": No such file or directory (looked in " + a + ", " + b +
                       " and the current directory)\n");
    EXPECT_EQ(found(dirs, 1), 0);
    EXPECT_EQ(err, "beadtrail: cannot load \"bead.pic\": No such file or directory (looked in " + a + ")\n");
}

TEST_F(findpictest, foundoutsidethecurrentfolderisnamedinfull)
{
    const std::string a = (tmp / "a").string();
    const char *const dirs[] = {"", a.c_str()};
    writefile("a/bead.pic", {2});
    EXPECT_EQ(found(dirs, 2), 0);
    EXPECT_EQ(err, "beadtrail: cannot load \"" + a + "/bead.pic\": the file is shorter than its 2-byte header\n");
    writefile("a/bead.pic", {2, 2, 1});
    EXPECT_EQ(found(dirs, 2), 1);
    EXPECT_EQ(err, "beadtrail: warning: \"" + a + "/bead.pic\" lacks 3 of its 6 bytes; their pixels are colour 0\n");
}

} // namespace
