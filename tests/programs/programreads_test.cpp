// Each program of the table makes STARTREADS status reads before its first
// button test and, in every frame, the reads its entry's framereads says
// (programs.h). Run along a random walk with the press given at exactly
// the read that should be the button test of frame k, a program whose
// count is off takes the press for a position read and runs on; one whose
// count is right ends there. The walk holds the pointer, moves one axis or
// both, by a pixel or across the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "programs.h"
#include "simpc.h"

namespace {

// Reads after the press within which the program must have taken it: it
// restores the mode and waits for the release, which it gets at once.
constexpr long ENDREADS = 1000;
constexpr long PRESSFRAMES = 24;

struct drivetype {
    const programtype *prog;
    uint64_t rng;
    int16_t x = 160, y = 100;
    long nexttest = STARTREADS;
    long frame = 0;
    long pressframe = 0;
    long pressread = -1;
    bool overran = false;
};

uint32_t next(drivetype &d)
{
    d.rng ^= d.rng << 13;
    d.rng ^= d.rng >> 7;
    d.rng ^= d.rng << 17;
    return static_cast<uint32_t>(d.rng >> 16);
}

int16_t moved(drivetype &d, int16_t v, int16_t most)
{
    const uint32_t r = next(d) % 4;
    const int w = r == 0 ? v : r == 1 ? v + 1 : r == 2 ? v - 1 : static_cast<int>(next(d) % (most + 1));
    return static_cast<int16_t>(w < 0 ? 0 : w > most ? most : w);
}

mousestate pointer(void *ctx, long read)
{
    drivetype &d = *static_cast<drivetype *>(ctx);
    const mousestate up = {0, static_cast<int16_t>(2 * d.x), d.y};
    if (d.pressread >= 0) {
        // A program that runs on is ended by a long press and its release.
        d.overran = d.overran || read > d.pressread + ENDREADS;
        const bool held = read > d.pressread + ENDREADS && read <= d.pressread + 2 * ENDREADS;
        return {static_cast<uint16_t>(held ? 1 : 0), up.x, up.y};
    }
    if (read != d.nexttest)
        return up;
    if (d.frame == d.pressframe) {
        d.pressread = read;
        return {1, up.x, up.y};
    }
    const uint32_t axes = next(d) % 4; // hold, x, y, both
    const int16_t x = axes & 1 ? moved(d, d.x, 319) : d.x, y = axes & 2 ? moved(d, d.y, 199) : d.y;
    d.nexttest = read + d.prog->framereads(d.x, d.y, x, y);
    d.x = x;
    d.y = y;
    d.frame++;
    return {0, static_cast<int16_t>(2 * x), y};
}

class programreads : public testing::TestWithParam<int> {};

TEST_P(programreads, clickattheframesbuttontestendsit)
{
    const programtype &prog = programs[GetParam()];
    const std::string folder = std::string(TRAILS_SOURCE) + "/" + prog.name;
    ASSERT_TRUE(!prog.pictures[0] || chdir(folder.c_str()) == 0) << folder;
    for (long k = 0; k < PRESSFRAMES; k++) {
        drivetype d{&prog, 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(k) * 7919};
        d.pressframe = k;
        sim_boot();
        sim_source(pointer, &d);
        const int status = prog.main();
        sim_source(nullptr, nullptr);
        ASSERT_GE(d.pressread, 0) << prog.name << " ended by itself before frame " << k;
        ASSERT_FALSE(d.overran) << prog.name << " kept running after the click at the button test of frame " << k
                                << " (read " << d.pressread << "): its frames make other reads than " << prog.name
                                << "reads says, or it starts with other than STARTREADS reads";
        EXPECT_EQ(status, 0) << prog.name;
    }
}

INSTANTIATE_TEST_SUITE_P(table, programreads, testing::Range(0, NPROGRAMS),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(programs[info.param].name);
                         });

} // namespace
