// The simulated PC: boot mode, what mode 13h does to video memory and the
// palette, the 6-bit DAC, the scripted mouse and allocation refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "simpc.h"

namespace {

// The register is an int so that failure messages print it as a number; a uint8_t would print as a
// character.
struct dacentry {
    int reg;
    uint8_t r, g, b;
};

// Entries whose neighbours or components a slip in the table would change.
const dacentry defaults[] = {
    {0, 0, 0, 0},      {1, 0, 0, 42},     {6, 42, 21, 0},    {7, 42, 42, 42},   {8, 21, 21, 21},   {9, 21, 21, 63},
    {14, 63, 63, 21},  {15, 63, 63, 63},  {16, 0, 0, 0},     {17, 5, 5, 5},     {18, 8, 8, 8},     {19, 11, 11, 11},
    {20, 14, 14, 14},  {21, 17, 17, 17},  {22, 20, 20, 20},  {23, 24, 24, 24},  {24, 28, 28, 28},  {25, 32, 32, 32},
    {26, 36, 36, 36},  {27, 40, 40, 40},  {28, 45, 45, 45},  {29, 50, 50, 50},  {30, 56, 56, 56},  {31, 63, 63, 63},
    {32, 0, 0, 63},    {33, 16, 0, 63},   {35, 47, 0, 63},   {36, 63, 0, 63},   {37, 63, 0, 47},   {39, 63, 0, 16},
    {40, 63, 0, 0},    {41, 63, 16, 0},   {44, 63, 63, 0},   {45, 47, 63, 0},   {48, 0, 63, 0},    {49, 0, 63, 16},
    {52, 0, 63, 63},   {53, 0, 47, 63},   {55, 0, 16, 63},   {56, 31, 31, 63},  {57, 39, 31, 63},  {60, 63, 31, 63},
    {61, 63, 31, 55},  {62, 63, 31, 47},  {79, 31, 39, 63},  {80, 45, 45, 63},  {103, 45, 49, 63}, {104, 0, 0, 28},
    {128, 14, 14, 28}, {151, 14, 17, 28}, {152, 20, 20, 28}, {175, 20, 22, 28}, {176, 0, 0, 16},   {200, 8, 8, 16},
    {224, 11, 11, 16}, {236, 16, 16, 11}, {247, 11, 12, 16}, {248, 0, 0, 0},    {249, 0, 0, 0},    {250, 0, 0, 0},
    {251, 0, 0, 0},    {252, 0, 0, 0},    {253, 0, 0, 0},    {254, 0, 0, 0},    {255, 0, 0, 0},
};

TEST(simpc, bootsintextmode)
{
    // The simulated machine is shared by all tests, so each one boots it first. The boot mode is
    // not recorded as a mode that was set.
    sim_boot();
    EXPECT_EQ(bios_getmode(), 3);
    EXPECT_TRUE(sim_modes().empty());
}

TEST(simpc, mode13hclearsandloadsthedefaultpalette)
{
    sim_boot();
    // Memory and palette are first filled with values that the mode change must replace. No entry
    // of the table is 1, 2, 3, so one left unloaded would show, even where the default is black.
    std::memset(vga_memory(), 0x5a, 64000);
    for (int i = 0; i < 256; i++)
        bios_setdac(static_cast<uint16_t>(i), 1, 2, 3);
    bios_setmode(0x13);
    EXPECT_EQ(bios_getmode(), 0x13);
    const uint8_t *v = vga_memory();
    EXPECT_EQ(std::count(v, v + 64000, 0), 64000);
    for (const dacentry &e : defaults) {
        const uint8_t *d = sim_dac(static_cast<uint8_t>(e.reg));
        EXPECT_EQ(d[0], e.r) << "entry " << e.reg;
        EXPECT_EQ(d[1], e.g) << "entry " << e.reg;
        EXPECT_EQ(d[2], e.b) << "entry " << e.reg;
    }
}

TEST(simpc, othermodesleavegraphics)
{
    sim_boot();
    bios_setmode(0x13);
    vga_memory()[5] = 9;
    bios_setmode(3);
    EXPECT_EQ(bios_getmode(), 3);
    EXPECT_EQ(vga_memory()[5], 9);
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
    // The final "getmode" comes from the check of bios_getmode above. Another call to it before
    // this line would change the list.
    EXPECT_EQ(sim_events(), (std::vector<std::string>{"setmode 19", "setmode 3", "getmode"}));
}

TEST(simpc, dackeepssixbits)
{
    sim_boot();
    // The register wraps to its low 8 bits, 0x105 to 5, and each component keeps its low 6: 0xff
    // gives 63, 0x80 gives 0 and 0x41 gives 1.
    bios_setdac(0x105, 0xff, 0x80, 0x41);
    const uint8_t *d = sim_dac(5);
    EXPECT_EQ(d[0], 63);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 1);
}

TEST(simpc, scriptedmouseholdseachstate)
{
    sim_boot();
    // The last number of an entry is how many reads it lasts. The first serves two, the second
    // with a count of 0 is skipped, and the last stays after its one read is used up, which makes
    // the five results below.
    sim_script({{10, 20, 0, 2}, {30, 40, 1, 0}, {50, 60, 2, 1}});
    const int16_t want[][3] = {{10, 20, 0}, {10, 20, 0}, {50, 60, 2}, {50, 60, 2}, {50, 60, 2}};
    for (const auto &w : want) {
        const mousestate s = mouse_status();
        EXPECT_EQ(s.x, w[0]);
        EXPECT_EQ(s.y, w[1]);
        EXPECT_EQ(s.buttons, w[2]);
    }
    EXPECT_EQ(sim_reads(), 5);
}

TEST(simpc, refusesthechosenallocation)
{
    sim_boot();
    // Calls are counted from 1, so this refuses the request for 20 bytes. A refused call still
    // counts as an allocation but adds no live block.
    sim_refusealloc(2);
    void *a = dos_alloc(10);
    void *b = dos_alloc(20);
    void *c = dos_alloc(30);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(sim_allocs(), 3);
    EXPECT_EQ(sim_liveblocks(), 2);
    EXPECT_EQ(sim_events().back(), "refuse 20");
    dos_free(a);
    // This pointer is null, and freeing it must not lower the count: the two real blocks alone
    // bring it to 0.
    dos_free(b);
    dos_free(c);
    EXPECT_EQ(sim_liveblocks(), 0);
}

} // namespace
