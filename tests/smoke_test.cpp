/*
 * Runs fintrailmain on a scripted mouse, then checks the video modes set and that no block stays
 * allocated.
 */
#include <gtest/gtest.h>

#include "fintrail.h"
#include "simpc.h"

TEST(smoke, fintrailrunsandends)
{
    sim_boot();
    sim_script({{320, 100, 0, 10}, {330, 100, 0, 10}, {330, 100, 1, 5}, {330, 100, 0, 1}});
    fintrailmain();
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{0x13, 3}));
    EXPECT_EQ(sim_liveblocks(), 0);
}
