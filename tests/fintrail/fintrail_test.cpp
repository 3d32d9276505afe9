// fintrail run whole on the simulated PC. A plain model of the program's
// loop, written out below from its rules (mouse reads, movement test, the
// order of painting over and drawing), moving the chain by the program's
// finfollow, shaping fins by its finshape and filling them with the plain
// rules of drawref.h, runs the same mouse script; the program's video
// memory must equal the model's before every mouse read. The chain rules
// themselves are checked on their own first, against values worked out by
// hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "draw.h"
#include "drawref.h"
#include "fintrailref.h"
#include "fintrail.h"
#include "framediff.h"
#include "screen.h"
#include "simpc.h"

namespace {

constexpr int POINTS = FINPOINTS;

struct chain {
    float x[POINTS];
    float y[POINTS];
};

// One step of the model that got past the movement test.
struct stepinfo {
    chain before;
    chain after;
};

struct model {
    std::vector<mousestep> script;
    std::vector<uint8_t> screen;
    std::vector<std::vector<uint8_t>> screens; // distinct screens, in order
    std::vector<size_t> atread;                // screen before read r
    std::vector<uint8_t> modes;
    chain start;
    std::vector<stepinfo> steps;
};

// Script step i answers its `reads` reads in turn; the last one holds.
mousestate scriptstate(const std::vector<mousestep> &script, size_t read)
{
    size_t first = 0;
    for (size_t i = 0; i + 1 < script.size(); i++) {
        if (read < first + static_cast<size_t>(script[i].reads))
            return {script[i].buttons, script[i].x, script[i].y};
        first += static_cast<size_t>(script[i].reads);
    }
    return {script.back().buttons, script.back().x, script.back().y};
}

mousestate readmouse(model &m)
{
    if (m.atread.size() > 1000000)
        throw std::runtime_error("mouse script ran out with the model still polling");
    if (m.screens.empty() || m.screens.back() != m.screen)
        m.screens.push_back(m.screen);
    m.atread.push_back(m.screens.size() - 1);
    return scriptstate(m.script, m.atread.size() - 1);
}

int column(model &m)
{
    return static_cast<int>(std::floor(readmouse(m).x / 2.0));
}

int row(model &m)
{
    return readmouse(m).y;
}

bool pressed(model &m)
{
    return (readmouse(m).buttons & 0xff) != 0;
}

void runmodel(model &m, uint8_t startmode)
{
    m.modes.push_back(0x13);
    std::fill(m.screen.begin(), m.screen.end(), 0);
    const int a = column(m), b = row(m);
    chain c;
    finplace(c.x, c.y, static_cast<int16_t>(a), static_cast<int16_t>(b));
    m.start = c;
    reffinstep(m.screen.data(), nullptr, nullptr, c.x, c.y);
    while (pressed(m))
        ;
    while (!pressed(m)) {
        if (column(m) == c.x[0] && row(m) == c.y[0])
            continue;
        stepinfo s{};
        s.before = c;
        const int col = column(m);
        reffinmove(c.x, c.y, col, row(m));
        reffinstep(m.screen.data(), s.before.x, s.before.y, c.x, c.y);
        s.after = c;
        m.steps.push_back(s);
    }
    m.modes.push_back(startmode);
    while (pressed(m))
        ;
}

// Compared at every read of the program's run.
struct checktype {
    const model *expected;
    long firstbad;
    std::string diff; // how the screen differed there
};

void checkread(void *ctx, long read)
{
    checktype &c = *static_cast<checktype *>(ctx);
    if (c.firstbad >= 0)
        return;
    if (read >= static_cast<long>(c.expected->atread.size())) {
        c.firstbad = read;
        return;
    }
    const uint8_t *want = c.expected->screens[c.expected->atread[read]].data(), *v = vga_memory();
    if (std::memcmp(v, want, SCREENSIZE) != 0) {
        c.firstbad = read;
        c.diff = framediff(v, want);
    }
}

// The pointer at screen column col (driver units are half columns).
mousestep at(int col, int row, long reads = 6, uint16_t buttons = 0)
{
    return {static_cast<int16_t>(2 * col + 1), static_cast<int16_t>(row), buttons, reads};
}

// Start at (col, row), follow `path`, click, release.
std::vector<mousestep> session(int col, int row, const std::vector<mousestep> &path)
{
    std::vector<mousestep> s{at(col, row, 3)};
    s.insert(s.end(), path.begin(), path.end());
    const mousestep last = s.back();
    s.push_back({last.x, last.y, 1, 6});
    s.push_back({last.x, last.y, 0, 1});
    return s;
}

std::vector<uint8_t> junk()
{
    std::vector<uint8_t> v(SCREENSIZE);
    for (int i = 0; i < SCREENSIZE; i++)
        v[i] = static_cast<uint8_t>(i * 7 + i / 320);
    return v;
}

// ---- the chain rules on their own ----------------------------------------

TEST(finrules, placeputsthechainonadiagonal)
{
    chain c;
    finplace(c.x, c.y, 10, 20);
    EXPECT_EQ(c.x[0], 10);
    EXPECT_EQ(c.y[0], 20);
    for (int n = 1; n < POINTS; n++) {
        EXPECT_NEAR(c.x[n] - c.x[n - 1], std::sqrt(8.0), 1e-4) << n;
        EXPECT_NEAR(c.y[n] - c.y[n - 1], std::sqrt(8.0), 1e-4) << n;
    }
}

TEST(finrules, fincorners)
{
    // Point n - 1 (qx, qy), point n (px, py); corners: base, base, tip.
    struct {
        float qx, qy, px, py;
        int16_t x[3], y[3];
    } cases[] = {
        {100, 100, 104, 100, {104, 104, 136}, {102, 98, 100}},
        {10.25f, 20.75f, 13, 23.5f, {11, 14, 35}, {24, 22, 45}},     // cut toward zero
        {0.5f, 0, -1.5f, 0, {-1, -1, -17}, {-1, 1, 0}},              // negatives too
        {0, 0, 30000, 0, {30000, 30000, 32767}, {15000, -15000, 0}}, // held at 16 bits
        {0, 0, -30000, 0, {-30000, -30000, -32768}, {-15000, 15000, 0}},
    };
    for (const auto &c : cases) {
        const float x[2] = {c.qx, c.px}, y[2] = {c.qy, c.py};
        int16_t fx[3], fy[3];
        finshape(x, y, 1, fx, fy);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(fx[k], c.x[k]) << c.px << "," << c.py << " corner " << k;
            EXPECT_EQ(fy[k], c.y[k]) << c.px << "," << c.py << " corner " << k;
        }
    }
}

// Point 1 after the head moved to (hx, hy), from (x, y).
TEST(finrules, followsetsfourpixelsbythetruncatedsquare)
{
    struct {
        float hx, hy, x, y, wantx, wanty;
    } cases[] = {
        {0, 0, 1.2f, 0, 4.8f, 0},                                          // squared 1.44 counts as 1
        {0, 0, 0.6f, 0.7f, 0.6f, 0.7f},                                    // squared 0.85 counts as 0: stays
        {0, 0, 4, 0, 4, 0},                                                // exactly 4 away
        {5, 5, 5, 17, 5, 9},                                               // 12 away, pulled in
        {0, 0, 3.9f, 0, static_cast<float>(4 * 3.9 / std::sqrt(15.0)), 0}, // 15.21 counts as 15
        // Squared distance past 32 bits saturates at 2^31 - 1.
        {-32768, 0, 32767, 32767, static_cast<float>(-32768 + 65535 * 4 / std::sqrt(2147483647.0)),
         static_cast<float>(32767 * 4 / std::sqrt(2147483647.0))},
    };
    for (const auto &c : cases) {
        chain ch;
        finplace(ch.x, ch.y, 0, 0);
        ch.x[0] = c.hx;
        ch.y[0] = c.hy;
        ch.x[1] = c.x;
        ch.y[1] = c.y;
        finfollow(ch.x, ch.y);
        EXPECT_NEAR(ch.x[1], c.wantx, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(ch.y[1], c.wanty, 1e-3) << c.x << "," << c.y;
    }
}

TEST(finrules, eachpointfollowsthemovedpointahead)
{
    // Points 8 apart on a line; the head steps back to -4: each point ends
    // 4 from the point ahead as already moved (a little over, where a
    // squared distance just under a whole number is cut), not 8 behind it.
    chain c;
    for (int n = 0; n < POINTS; n++) {
        c.x[n] = static_cast<float>(8 * n);
        c.y[n] = 50;
    }
    c.x[0] = -4;
    finfollow(c.x, c.y);
    EXPECT_EQ(c.x[0], -4);
    for (int n = 1; n < POINTS; n++) {
        EXPECT_NEAR(c.x[n], 4 * (n - 1), 0.05) << n;
        EXPECT_EQ(c.y[n], 50) << n;
    }
}

// Fins at every heading and at link lengths around the real one, also half
// off every edge of the screen: the layer fills them as the plain rule does.
TEST(finrules, finsfillbytheplainrule)
{
    std::mt19937 rng(19870514);
    const auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<uint8_t> got(SCREENSIZE), want(SCREENSIZE);
    uint8_t *const target = setvmem(got.data());
    for (double len : {1.0, 2.5, 4.0, 8.0, 16.0, 32.0, 64.0})
        for (int i = 0; i < 600; i++) {
            const double px = uniform(-40, 359) + uniform(0, 99) / 100.0;
            const double py = uniform(-40, 239) + uniform(0, 99) / 100.0;
            const double a = uniform(0, 3599) * M_PI / 1800;
            const float x[2] = {static_cast<float>(px + len * std::sin(a)), static_cast<float>(px)};
            const float y[2] = {static_cast<float>(py - len * std::cos(a)), static_cast<float>(py)};
            int16_t fx[3], fy[3];
            finshape(x, y, 1, fx, fy);
            for (uint8_t colour : {static_cast<uint8_t>(32 + i % 31), uint8_t{0}}) {
                for (int k = 0; k < SCREENSIZE; k++)
                    got[k] = want[k] = static_cast<uint8_t>(k * 7 + i);
                ASSERT_EQ(polygon(fx, fy, 3, colour, 0), 0);
                refpolygon(want.data(), fx, fy, 3, colour, 0);
                ASSERT_EQ(framediff(got.data(), want.data()), "")
                    << "fin at " << px << "," << py << " length " << len << " heading " << a;
            }
        }
    setvmem(target);
}

// ---- the program ------------------------------------------------------------

class fintrail : public ::testing::Test {
protected:
    model m;
    checktype check = {};

    // Runs the model and then the program on script; the display was in
    // startmode before the program.
    void run(const std::vector<mousestep> &script, uint8_t startmode = 3)
    {
        sim_boot();
        if (startmode != 3)
            bios_setmode(startmode);
        premodes = sim_modes().size();
        std::memcpy(vga_memory(), junk().data(), SCREENSIZE);
        m.script = script;
        m.screen = junk();
        runmodel(m, startmode);
        check = {&m, -1, ""};
        sim_script(script);
        sim_onread(checkread, &check);
        fintrailmain();
        sim_onread(nullptr, nullptr);
    }

    void expectsame()
    {
        EXPECT_EQ(check.firstbad, -1) << "screen differs before read " << check.firstbad << ": " << check.diff;
        EXPECT_EQ(sim_reads(), static_cast<long>(m.atread.size()));
        const std::vector<uint8_t> modes(sim_modes().begin() + static_cast<long>(premodes), sim_modes().end());
        EXPECT_EQ(modes, m.modes);
        EXPECT_EQ(framediff(vga_memory(), m.screen.data()), "");
        EXPECT_EQ(sim_liveblocks(), 0);
    }

    const std::vector<uint8_t> &screenatread(long read) const { return m.screens[m.atread[read]]; }

private:
    size_t premodes = 0;
};

float length(const chain &c, int n)
{
    return static_cast<float>(
        std::hypot(static_cast<double>(c.x[n]) - c.x[n - 1], static_cast<double>(c.y[n]) - c.y[n - 1]));
}

TEST_F(fintrail, heldbuttonatstartwaitswiththechaindrawn)
{
    run({at(100, 100, 2), at(150, 120, 20, 1), at(150, 120, 10), at(150, 120, 6, 1), at(150, 120, 1)});
    expectsame();
    const std::vector<uint8_t> &chain = screenatread(2);
    EXPECT_GT(SCREENSIZE - std::count(chain.begin(), chain.end(), 0), 500);
    for (long r = 2; r <= 22; r++)
        EXPECT_EQ(m.atread[r], m.atread[2]) << r;
    ASSERT_EQ(m.steps.size(), 1u);
    EXPECT_EQ(m.steps[0].after.x[0], 150);
}

TEST_F(fintrail, stillpointerdrawsnothingmore)
{
    sim_boot();
    sim_capture(true);
    sim_script(session(100, 100, {at(100, 100, 60)}));
    fintrailmain();
    // Cleared by the mode switch, then the chain: nothing after.
    EXPECT_EQ(sim_frames().size(), 2u);
    run(session(100, 100, {at(100, 100, 60)}));
    expectsame();
    EXPECT_TRUE(m.steps.empty());
}

TEST_F(fintrail, stepsmatchthemodel)
{
    const std::vector<std::vector<mousestep>> paths = {
        {at(101, 100), at(103, 101), at(110, 110), at(90, 95)},
        {at(100, 130), at(100, 60)}, // vertical only: the row test decides
        {at(140, 100), at(20, 100)}, // horizontal only
        {at(319, 199), at(0, 0), at(319, 0), at(0, 199), at(160, 100)},
    };
    for (const auto &p : paths) {
        m = model();
        run(session(100, 100, p));
        expectsame();
        EXPECT_EQ(m.steps.size(), p.size());
    }
}

TEST_F(fintrail, clippedatthescreenedges)
{
    std::vector<mousestep> path;
    for (int x = 300; x <= 319; x += 7)
        path.push_back(at(x, 190));
    for (int y = 199; y >= 0; y -= 33)
        path.push_back(at(319, y));
    for (int x = 319; x >= 0; x -= 41)
        path.push_back(at(x, 0));
    for (int y = 0; y <= 199; y += 29)
        path.push_back(at(0, y));
    for (int x = 0; x <= 319; x += 53)
        path.push_back(at(x, 199));
    run(session(300, 190, path));
    expectsame();
}

TEST_F(fintrail, freshreadsplacethehead)
{
    // Changes at every read: the movement test sees one position, the head
    // takes the next ones.
    std::vector<mousestep> path;
    for (int i = 0; i < 40; i++)
        path.push_back(at(60 + 3 * i, 70 + (i * 5) % 17, 1));
    run(session(60, 70, path));
    expectsame();
    EXPECT_GT(m.steps.size(), 5u);
}

TEST_F(fintrail, randompaths)
{
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int trial = 0; trial < 4; trial++) {
        std::vector<mousestep> path;
        int x = next(320), y = next(200);
        for (int i = 0; i < 60; i++) {
            const int jump = next(4) == 0 ? 320 : 9;
            x = std::clamp(x + next(2 * jump + 1) - jump, 0, 319);
            y = std::clamp(y + next(2 * jump + 1) - jump, 0, 199);
            path.push_back(at(x, y, 1 + next(6)));
        }
        const int startx = next(320), starty = next(200);
        m = model();
        run(session(startx, starty, path));
        expectsame();
    }
}

TEST_F(fintrail, driverpositionsfaroffthescreen)
{
    // No driver reports these; the chain must still stay finite and drawn
    // within the target.
    const std::vector<mousestep> path = {
        {-32768, -32768, 0, 6}, {32767, 32767, 0, 6}, {-32768, 32767, 0, 6}, {200, 100, 0, 6}, {32767, -32768, 0, 6},
    };
    run(session(160, 100, path));
    expectsame();
    ASSERT_EQ(m.steps.size(), path.size());
    for (const stepinfo &s : m.steps)
        for (int n = 0; n < POINTS; n++)
            EXPECT_TRUE(std::isfinite(s.after.x[n]) && std::isfinite(s.after.y[n]));
}

TEST_F(fintrail, closepointispushedout)
{
    // After the first move, point 1 lies 1.2 pixels from the head's next
    // place: squared length 1.44 truncates to 1, slope 4.
    run(session(100, 100, {at(95, 107), at(99, 104)}));
    expectsame();
    ASSERT_EQ(m.steps.size(), 2u);
    const stepinfo &s = m.steps[1];
    chain met = s.before;
    met.x[0] = s.after.x[0];
    met.y[0] = s.after.y[0];
    EXPECT_NEAR(length(met, 1), 1.2, 0.001);
    EXPECT_NEAR(length(s.after, 1), 4.8, 0.004);
}

TEST_F(fintrail, headontopointone)
{
    // Point 1 lands on the head's new place and stays. From (30, 30) link 2
    // of the start chain is then a hair below 4 pixels (squared length 15
    // when truncated); from (10, 10) its squared length is just over 16.
    struct {
        int start;
        int32_t k2;
    } cases[] = {{30, 15}, {10, 16}};
    for (const auto &c : cases) {
        m = model();
        run(session(c.start, c.start, {at(c.start + 3, c.start + 3)}));
        expectsame();
        ASSERT_EQ(m.steps.size(), 1u);
        const stepinfo &s = m.steps[0];
        EXPECT_EQ(s.after.x[1], s.before.x[1]);
        EXPECT_EQ(s.after.y[1], s.before.y[1]);
        EXPECT_LT(length(s.after, 1), 1);
        if (c.k2 == 15) {
            EXPECT_LT(length(s.before, 2), 4);
            EXPECT_NEAR(length(s.after, 2), 4 * length(s.before, 2) / std::sqrt(15.0), 1e-4);
            EXPECT_NEAR(length(s.after, 2), 4.131, 0.001);
        } else {
            EXPECT_EQ(s.after.x[2], s.before.x[2]);
            EXPECT_EQ(s.after.y[2], s.before.y[2]);
        }
    }
}

TEST_F(fintrail, clickrestoresthemodeandwaitsforrelease)
{
    // The display was in mode 7; the click is held 20 reads.
    std::vector<uint8_t> modeatread;
    const std::vector<mousestep> script = {at(100, 100, 3), at(120, 110, 6), at(120, 110, 20, 1), at(120, 110, 5)};
    run(script, 7);
    expectsame();
    sim_boot();
    bios_setmode(7);
    sim_script(script);
    sim_onread([](void *seen, long) { static_cast<std::vector<uint8_t> *>(seen)->push_back(sim_modes().back()); },
               &modeatread);
    fintrailmain();
    sim_onread(nullptr, nullptr);
    // Returned at the first read after the release.
    EXPECT_EQ(sim_reads(), 3 + 6 + 20 + 1);
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{7, 0x13, 7}));
    ASSERT_EQ(modeatread.size(), 30u);
    EXPECT_EQ(modeatread[9], 0x13); // first read of the click
    EXPECT_EQ(modeatread[28], 7);   // held, mode already back
    EXPECT_EQ(modeatread[29], 7);
}

TEST_F(fintrail, buttonatthefirstlooptestendsbeforeanystep)
{
    run({at(100, 100, 3), at(200, 150, 5, 1), at(200, 150, 1)});
    expectsame();
    EXPECT_TRUE(m.steps.empty());
    EXPECT_EQ(sim_reads(), 3 + 5 + 1);
    EXPECT_EQ(sim_events(), (std::vector<std::string>{"getmode", "setmode 19", "reset", "setmode 3"}));
    EXPECT_EQ(framediff(vga_memory(), screenatread(2).data()), "");
}

// fintrail with the pointer still after the start: the screen shows the
// chain as drawn at start-up until the click.
std::vector<uint8_t> finstart(long refuse)
{
    sim_boot();
    if (refuse)
        sim_refusealloc(refuse);
    sim_script({at(160, 100, 3), at(160, 100, 20), at(160, 100, 3, 1), at(160, 100, 1)});
    fintrailmain();
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
    EXPECT_EQ(sim_liveblocks(), 0);
    return std::vector<uint8_t>(vga_memory(), vga_memory() + SCREENSIZE);
}

TEST(fintrailspans, refusedspantableleavesonefinout)
{
    const std::vector<uint8_t> whole = finstart(0);
    // Blocks 1 to 4 are the chain; 5 is the span table of link 1's fin.
    const std::vector<uint8_t> without = finstart(5);
    // Link 1's fin on its own, drawn as the program does at start-up.
    std::vector<uint8_t> alone(SCREENSIZE);
    uint8_t *const target = setvmem(alone.data());
    float px[FINPOINTS], py[FINPOINTS];
    finplace(px, py, 160, 100);
    int16_t x[3], y[3];
    finshape(px, py, 1, x, y);
    polygon(x, y, 3, 32, 0);
    setvmem(target);
    // What differs is link 1's colour, now 0, and only inside its fin.
    long differ = 0;
    for (int i = 0; i < SCREENSIZE; i++) {
        if (whole[static_cast<size_t>(i)] == without[static_cast<size_t>(i)])
            continue;
        differ++;
        EXPECT_EQ(alone[static_cast<size_t>(i)], 32) << "pixel " << i;
        EXPECT_EQ(whole[static_cast<size_t>(i)], 32);
        EXPECT_EQ(without[static_cast<size_t>(i)], 0);
    }
    EXPECT_GT(differ, 0);
}

TEST(fintrailspans, refusedspantablesduringstepsendcleanly)
{
    sim_boot();
    for (long n = 40; n < 400; n += 7)
        sim_refusealloc(n);
    std::vector<mousestep> s{at(160, 100, 3)};
    for (int k = 0; k < 12; k++)
        s.push_back(at(20 + 25 * k, 30 + 13 * k, 5));
    s.push_back(at(300, 180, 6, 1)); // covers a button test whatever the step reads
    s.push_back(at(300, 180, 1));
    sim_script(s);
    fintrailmain();
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
    EXPECT_EQ(sim_liveblocks(), 0);
    const auto &events = sim_events();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string &e) { return e.rfind("refuse ", 0) == 0; }),
        52);
}

class fintrailalloc : public ::testing::TestWithParam<int> {};

TEST_P(fintrailalloc, refusedblockchangesnothing)
{
    sim_boot();
    const std::vector<uint8_t> before = junk();
    std::memcpy(vga_memory(), before.data(), SCREENSIZE);
    sim_refusealloc(GetParam());
    sim_script({at(100, 100, 1, 1), at(100, 100, 1)});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fintrailmain();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(framediff(vga_memory(), before.data()), "");
    EXPECT_EQ(sim_allocs(), 4);
    EXPECT_EQ(sim_liveblocks(), 0);
    EXPECT_EQ(sim_reads(), 0);
    EXPECT_EQ(sim_events(), (std::vector<std::string>{"refuse 128"}));
}

INSTANTIATE_TEST_SUITE_P(eachblock, fintrailalloc, ::testing::Values(1, 2, 3, 4));

} // namespace
