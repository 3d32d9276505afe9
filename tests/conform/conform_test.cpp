// The contract of platform.h on the simulated PC, by the conformance
// program every backend's harness runs (conform.h): mode set and clear,
// the default palette and a DAC write, video memory shown, the mouse reset
// to the centre and its range, a click seen at once, and three status reads
// a frame (a click given at exactly the read that should be a frame's
// button test ends the program; any other count runs past it).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "conform.h"
#include "simpc.h"
#include "vgapalette.h"

namespace {

constexpr long FIRSTTEST = 3; // the reset's x and y, the wait for the buttons
constexpr long FRAMEREADS = 3;
constexpr long ENDREADS = 100;

struct runtype {
    std::vector<mousestate> path; // driver units, one a frame
    mousestate reset = {0, 320, 100};
    long frame = 0;
    long click = -1;
    bool overran = false;
    std::vector<uint8_t> shown; // video memory at the click
    uint8_t dac[256][3];
};

mousestate pointer(void *ctx, long read)
{
    runtype &run = *static_cast<runtype *>(ctx);
    const mousestate at = run.frame > 0 ? run.path[static_cast<std::size_t>(run.frame - 1)] : run.reset;
    if (run.click >= 0) {
        run.overran = run.overran || read > run.click + ENDREADS;
        return {static_cast<uint16_t>(run.overran ? 1 : 0), at.x, at.y};
    }
    if (read < FIRSTTEST || (read - FIRSTTEST) % FRAMEREADS != 0)
        return at;
    if (run.frame == static_cast<long>(run.path.size())) {
        run.shown.assign(vga_memory(), vga_memory() + SCREENSIZE);
        for (int i = 0; i < 256; i++)
            std::memcpy(run.dac[i], sim_dac(static_cast<uint8_t>(i)), 3);
        run.click = read;
        return {1, at.x, at.y};
    }
    run.frame++;
    return run.path[static_cast<std::size_t>(run.frame - 1)];
}

int conform(runtype &run)
{
    sim_boot();
    sim_source(pointer, &run);
    const int status = conformmain();
    sim_source(nullptr, nullptr);
    return status;
}

uint8_t barcolour(const runtype &run, barcell cell)
{
    return run.shown[static_cast<std::size_t>(BARTOPROW * SCREENW + cell * BARCELLW)];
}

TEST(conform, thewholelistholds)
{
    runtype run;
    run.path = {{0, 0, 0}, {0, 638, 199}, {0, 100, 50}};
    ASSERT_EQ(conform(run), 0);
    ASSERT_FALSE(run.overran) << "the click at a frame's button test was not taken";
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{0x13, 3}));
    for (int y = 0; y < SCREENH; y++)
        for (int x = 0; x < SCREENW; x++) {
            const uint8_t want = y < BARTOPROW ? static_cast<uint8_t>(y / GRIDCELLH * 16 + x / GRIDCELLW) : NOTEGOOD;
            ASSERT_EQ(run.shown[static_cast<std::size_t>(y * SCREENW + x)], want) << "pixel (" << x << ", " << y << ")";
        }
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3];
        vgapalette(static_cast<uint8_t>(i), rgb);
        const uint8_t *want = i == SETREG ? SETRGB : rgb;
        EXPECT_EQ(std::memcmp(run.dac[i], want, 3), 0) << "DAC register " << i;
    }
}

// The harness's checks fail where the machine breaks the contract.
TEST(conform, anotekeepswhatwentwrong)
{
    const struct {
        const char *what;
        mousestate reset;
        std::vector<mousestate> path;
        barcell cell;
        uint8_t colour;
    } cases[] = {
        {"the reset leaves the pointer off the centre", {0, 322, 100}, {{0, 0, 0}, {0, 638, 199}}, BARCENTRE, NOTEBAD},
        {"the right edge never reached", {0, 320, 100}, {{0, 0, 0}, {0, 636, 199}}, BARRIGHT, NOTEWAIT},
        {"a read beyond the right edge", {0, 320, 100}, {{0, 0, 0}, {0, 638, 199}, {0, 640, 5}}, BARRANGE, NOTEBAD},
    };
    for (const auto &c : cases) {
        runtype run;
        run.reset = c.reset;
        run.path = c.path;
        EXPECT_EQ(conform(run), 1) << c.what;
        EXPECT_EQ(barcolour(run, c.cell), c.colour) << c.what;
    }
}

} // namespace
