// modecycle - the window's mode and palette handling, for windowtest.py:
// mode 13h with the screen filled in colour 9, then (after a click) colour
// 9 set to pure red through the DAC; after the next click text mode, then
// mode 13h again, whose video memory must come back cleared ("cleared" is
// printed) and is filled in colour 12; a last click ends it. It takes the
// programs' options.
#include <cstdio>
#include <cstring>

#include "options.h"
#include "screen.h"

namespace {

void click()
{
    while (!buttonpressed())
        ;
    while (buttonpressed())
        ;
}

} // namespace

int main(int argc, char **argv)
{
    int status;
    if (!startoptions(argc, argv, "modecycle", "The window's modes and palette, for the window tests.", &status))
        return status;
    const uint8_t smode = csmode();
    initscrn(GRAPHICSMODE);
    initmouse();
    std::memset(vmem, 9, SCREENSIZE);
    click();
    palette(9, 63, 0, 0);
    click();
    initscrn(static_cast<int8_t>(smode));
    initscrn(GRAPHICSMODE);
    bool clear = true;
    for (int i = 0; i < SCREENSIZE; i++)
        clear = clear && vmem[i] == 0;
    std::printf("%s\n", clear ? "cleared" : "not cleared");
    std::fflush(stdout);
    std::memset(vmem, 12, SCREENSIZE);
    click();
    initscrn(static_cast<int8_t>(smode));
    return 0;
}
