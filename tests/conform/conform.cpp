/*
 * Runs the checks in a fixed order and keeps one verdict for each bar cell in a single array,
 * which also decides the exit status. The memory check has to come before the first fill, since
 * the grid would spoil it. Verdicts settled at the start are painted at once, and the pointer loop
 * repaints a cell only when its verdict changes.
 */
#include "conform.h"

#include "screen.h"

namespace {

void fill(int16_t x0, int16_t y0, int16_t w, int16_t h, uint8_t colour)
{
    for (int16_t y = y0; y < y0 + h; y++)
        for (int16_t x = x0; x < x0 + w; x++)
            putpixel(x, y, colour, WRITESET);
}

void note(barcell cell, bool good)
{
    fill(static_cast<int16_t>(cell * BARCELLW), BARTOPROW, BARCELLW, SCREENH - BARTOPROW, good ? NOTEGOOD : NOTEBAD);
}

bool cleared()
{
    for (int i = 0; i < SCREENSIZE; i++)
        if (vmem[i] != 0)
            return false;
    return true;
}

} // namespace

int conformmain()
{
    const uint8_t was = csmode();
    initscrn(0x13);
    // Edge cells start false and can only be gained; BARRANGE starts true and can only be lost.
    bool good[BARCELLS] = {csmode() == 0x13, cleared(), false, false, false, false, false, true};
    for (int i = 0; i < 256; i++)
        fill(static_cast<int16_t>(i % 16 * GRIDCELLW), static_cast<int16_t>(i / 16 * GRIDCELLH), GRIDCELLW, GRIDCELLH,
             static_cast<uint8_t>(i));
    palette(SETREG, SETRGB[0], SETRGB[1], SETRGB[2]);
    initmouse();
    int16_t x = mousex(), y = mousey();
    good[BARCENTRE] = x == 160 && y == 100;
    for (int cell = 0; cell < BARCELLS; cell++)
        if (cell < BARLEFT || cell > BARBOTTOM)
            note(static_cast<barcell>(cell), good[cell]);
        else
            fill(static_cast<int16_t>(cell * BARCELLW), BARTOPROW, BARCELLW, SCREENH - BARTOPROW, NOTEWAIT);
    // A button still held from before would end the loop below on its first test.
    while (buttonpressed()) {
    }
    // Each pass makes exactly three status reads; conform_test.cpp times its click by that count.
    while (!buttonpressed()) {
        x = mousex();
        y = mousey();
        const bool reached[] = {x == 0, x == SCREENW - 1, y == 0, y == SCREENH - 1};
        for (int k = 0; k < 4; k++)
            if (reached[k] && !good[BARLEFT + k]) {
                good[BARLEFT + k] = true;
                note(static_cast<barcell>(BARLEFT + k), true);
            }
        if (good[BARRANGE] && (x < 0 || x >= SCREENW || y < 0 || y >= SCREENH)) {
            good[BARRANGE] = false;
            note(BARRANGE, false);
        }
    }
    initscrn(static_cast<int8_t>(was));
    while (buttonpressed()) {
    }
    for (bool g : good)
        if (!g)
            return 1;
    return 0;
}
