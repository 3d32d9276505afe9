// startwait - the programs' start-up in a real window, held in its wait for
// the buttons to be up: mode 13h, mouse reset, pointer read, then (so that
// a button is held, as when one is still down from the launch) the first
// press is awaited and "held" printed; then the wait itself, after which
// "released" is printed and the previous mode restored.
#include <cstdio>

#include "screen.h"

int main()
{
    const uint8_t smode = csmode();
    initscrn(GRAPHICSMODE);
    initmouse();
    mousex();
    mousey();
    while (!buttonpressed())
        ;
    std::printf("held\n");
    std::fflush(stdout);
    while (buttonpressed())
        ;
    std::printf("released\n");
    initscrn(static_cast<int8_t>(smode));
    return 0;
}
