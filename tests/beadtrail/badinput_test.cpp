// Bad and extreme inputs of beadtrail on the simulated PC, where the other
// suites leave them out: pictures of the largest size and without pixels,
// a refused background block.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "beadtrail.h"
#include "chain.h"
#include "simpc.h"
#include "tempdirtest.h"
#include "spriteref.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;

bytes picture(int w, int h)
{
    bytes p{static_cast<uint8_t>(w), static_cast<uint8_t>(h)};
    for (int i = 0; i < w * h; i++)
        p.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0 : 1 + (i * 13 + i / w) % 250));
    return p;
}

// The pointer at (col, row) for `reads` status reads.
mousestep at(int col, int row, long reads, uint16_t buttons = 0)
{
    return {static_cast<int16_t>(2 * col), static_cast<int16_t>(row), buttons, reads};
}

struct point {
    int16_t x, y;
};

const point path[] = {{160, 100}, {150, 95}, {10, 10}, {300, 190}, {0, 199}, {319, 0}, {170, 110}};

// beadtrail reads x and y, waits for the buttons (one read), then per frame
// a button test, x and y: each step of the path is one frame.
std::vector<mousestep> beadscript()
{
    std::vector<mousestep> s{at(path[0].x, path[0].y, 3)};
    for (const point &p : path)
        s.push_back(at(p.x, p.y, 3));
    s.push_back(at(path[6].x, path[6].y, 3, 1));
    s.push_back(at(path[6].x, path[6].y, 1));
    return s;
}

// The last frame: the tiled background with the links drawn tail first.
bytes lastframe(const bytes &bead, const bytes &backg)
{
    segmenttype segment[numsegments];
    placechain(segment, path[0].x, path[0].y);
    for (const point &p : path)
        followchain(segment, p.x, p.y);
    bytes screen(SCREENSIZE);
    refbeadscreen(screen.data(), segment, bead.data(), backg.data());
    return screen;
}

class badinput : public tempdirtest {
protected:
    static void write(const char *name, const bytes &data)
    {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    }

    // Runs beadtrail along the path with these pictures; its exit status.
    int runbeadtrail(const bytes &bead, const bytes &backg)
    {
        write("bead.pic", bead);
        write("backg1.pic", backg);
        sim_script(beadscript());
        sim_capture(true);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = beadtrailmain();
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    std::string out, err;
};

struct picturecase {
    const char *what;
    int beadw, beadh, backw, backh;
};

// Every such pair runs normally; the last frame shows what the rules say.
const picturecase largeandempty[] = {
    {"link and background of 255 x 255", 255, 255, 255, 255},
    {"link of width 0", 0, 9, 7, 5},
    {"link of height 0", 9, 0, 7, 5},
    {"background of 1 x 1", 15, 13, 1, 1},
};

TEST_F(badinput, largeandemptypictures)
{
    for (const picturecase &c : largeandempty) {
        SCOPED_TRACE(c.what);
        sim_boot();
        const bytes bead = picture(c.beadw, c.beadh), backg = picture(c.backw, c.backh);
        EXPECT_EQ(runbeadtrail(bead, backg), 0);
        EXPECT_EQ(out + err, "");
        EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
        EXPECT_EQ(sim_liveblocks(), 0);
        ASSERT_FALSE(sim_frames().empty());
        EXPECT_TRUE(sim_frames().back() == lastframe(bead, backg));
    }
}

TEST_F(badinput, nomemoryforthebackground)
{
    sim_refusealloc(3); // back buffer, link picture, background
    EXPECT_EQ(runbeadtrail(picture(15, 13), picture(7, 5)), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "beadtrail: cannot load \"backg1.pic\": not enough memory\n");
    EXPECT_EQ(sim_events(), std::vector<std::string>{"refuse 37"});
    EXPECT_EQ(sim_reads(), 0);
    EXPECT_EQ(sim_liveblocks(), 0);
}

} // namespace
