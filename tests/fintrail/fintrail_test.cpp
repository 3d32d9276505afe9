// fintrail run whole on the simulated PC. A plain model of the program,
// written out below from its rules (chain, follow rule, fins, mouse reads)
// and filling with the plain rules of drawref.h, runs the same mouse
// script; the program's video memory must equal the model's before every
// mouse read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "drawref.h"
#include "fintrail.h"
#include "screen.h"
#include "simpc.h"

namespace {

constexpr int POINTS = 32;

struct chain {
    float x[POINTS];
    float y[POINTS];
};

// One step of the model that got past the movement test.
struct stepinfo {
    chain before;
    chain after;
    int32_t k[POINTS]; // truncated squared length of link n as it was met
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

// Toward zero, held within the 16-bit range.
int16_t truncated(double v)
{
    return static_cast<int16_t>(std::trunc(std::min(std::max(v, -32768.0), 32767.0)));
}

// Link n: base across point n as long as the link, tip eight links behind.
void fin(model &m, const chain &c, int n, uint8_t colour)
{
    const double px = c.x[n], py = c.y[n], qx = c.x[n - 1], qy = c.y[n - 1];
    const int16_t x[3] = {truncated(px + (qy - py) / 2), truncated(px - (qy - py) / 2), truncated(px + (px - qx) * 8)};
    const int16_t y[3] = {truncated(py - (qx - px) / 2), truncated(py + (qx - px) / 2), truncated(py + (py - qy) * 8)};
    refpolygon(m.screen.data(), x, y, 3, colour, 0);
}

void drawchain(model &m, const chain &c)
{
    for (int n = 1; n < POINTS; n++)
        fin(m, c, n, static_cast<uint8_t>(n + 31));
}

// Every point after the head is set 4 pixels (by its truncated squared
// distance) from the point ahead, along the line to it.
void follow(chain &c, stepinfo &s)
{
    for (int n = 1; n < POINTS; n++) {
        const double dx = static_cast<double>(c.x[n]) - c.x[n - 1];
        const double dy = static_cast<double>(c.y[n]) - c.y[n - 1];
        const double sq = dx * dx + dy * dy;
        s.k[n] = sq < 2147483648.0 ? static_cast<int32_t>(sq) : 2147483647; // saturates
        const float dist = static_cast<float>(std::sqrt(static_cast<double>(s.k[n])));
        if (dist == 0)
            continue;
        const float slope = static_cast<float>(4.0 / dist);
        c.x[n] =
            static_cast<float>(c.x[n - 1] - static_cast<double>(slope) * (static_cast<double>(c.x[n - 1]) - c.x[n]));
        c.y[n] =
            static_cast<float>(c.y[n - 1] - static_cast<double>(slope) * (static_cast<double>(c.y[n - 1]) - c.y[n]));
    }
}

void runmodel(model &m, uint8_t startmode)
{
    m.modes.push_back(0x13);
    std::fill(m.screen.begin(), m.screen.end(), 0);
    const int a = column(m), b = row(m);
    chain c;
    for (int n = 0; n < POINTS; n++) {
        c.x[n] = static_cast<float>(n * std::sqrt(8.0) + a);
        c.y[n] = static_cast<float>(n * std::sqrt(8.0) + b);
    }
    m.start = c;
    drawchain(m, c);
    while (pressed(m))
        ;
    while (!pressed(m)) {
        if (column(m) == c.x[0] && row(m) == c.y[0])
            continue;
        stepinfo s{};
        s.before = c;
        c.x[0] = static_cast<float>(column(m));
        c.y[0] = static_cast<float>(row(m));
        follow(c, s);
        for (int n = 1; n < POINTS; n++) {
            fin(m, s.before, n, 0);
            fin(m, c, n, static_cast<uint8_t>(n + 31));
        }
        s.after = c;
        m.steps.push_back(s);
    }
    m.modes.push_back(startmode);
    while (pressed(m))
        ;
}

// Compared at every read of the program's run.
const model *expected;
long firstbad;
long badpixels;

void checkread(long read)
{
    if (firstbad >= 0)
        return;
    if (read >= static_cast<long>(expected->atread.size())) {
        firstbad = read;
        return;
    }
    const uint8_t *want = expected->screens[expected->atread[read]].data(), *v = vga_memory();
    if (std::memcmp(v, want, SCREENSIZE) != 0) {
        firstbad = read;
        badpixels = 0;
        for (int i = 0; i < SCREENSIZE; i++)
            badpixels += v[i] != want[i];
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

class fintrail : public ::testing::Test {
protected:
    model m;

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
        expected = &m;
        firstbad = -1;
        sim_script(script);
        sim_onread(checkread);
        fintrailmain();
        sim_onread(nullptr);
    }

    void expectsame()
    {
        EXPECT_EQ(firstbad, -1) << "screen differs before read " << firstbad << " in " << badpixels << " pixels";
        EXPECT_EQ(sim_reads(), static_cast<long>(m.atread.size()));
        const std::vector<uint8_t> modes(sim_modes().begin() + static_cast<long>(premodes), sim_modes().end());
        EXPECT_EQ(modes, m.modes);
        EXPECT_EQ(std::memcmp(vga_memory(), m.screen.data(), SCREENSIZE), 0);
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
    EXPECT_EQ(m.steps[1].k[1], 2147483647);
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
    EXPECT_EQ(s.k[1], 1);
    EXPECT_NEAR(length(s.after, 1), 4.8, 0.004);
}

TEST_F(fintrail, headontopointone)
{
    // From (30, 30) link 2 of the start chain is a hair below 4 pixels;
    // from (10, 10) its squared length is just over 16.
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
        EXPECT_EQ(s.k[1], 0);
        EXPECT_EQ(s.after.x[1], s.before.x[1]);
        EXPECT_EQ(s.after.y[1], s.before.y[1]);
        EXPECT_LT(length(s.after, 1), 1);
        EXPECT_EQ(s.k[2], c.k2);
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
    static std::vector<uint8_t> modeatread;
    modeatread.clear();
    const std::vector<mousestep> script = {at(100, 100, 3), at(120, 110, 6), at(120, 110, 20, 1), at(120, 110, 5)};
    run(script, 7);
    expectsame();
    sim_boot();
    bios_setmode(7);
    sim_script(script);
    sim_onread([](long) { modeatread.push_back(sim_modes().back()); });
    fintrailmain();
    sim_onread(nullptr);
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
    EXPECT_EQ(std::memcmp(vga_memory(), screenatread(2).data(), SCREENSIZE), 0);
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
    EXPECT_EQ(std::memcmp(vga_memory(), before.data(), SCREENSIZE), 0);
    EXPECT_EQ(sim_allocs(), 4);
    EXPECT_EQ(sim_liveblocks(), 0);
    EXPECT_EQ(sim_reads(), 0);
    EXPECT_EQ(sim_events(), (std::vector<std::string>{"refuse 128"}));
}

INSTANTIATE_TEST_SUITE_P(eachblock, fintrailalloc, ::testing::Values(1, 2, 3, 4));

} // namespace
