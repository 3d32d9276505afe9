/*
 * Computes a palette entry from its index by range: 16 fixed colours, 16 greys, 216 hues from nine
 * rows of levels, and black from 248 on. The hues are not stored, since hue builds each one from a
 * row of five levels.
 */
#include "vgapalette.h"

namespace {

const uint8_t ega16[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Nine blocks of 24 hues; each block runs round the colour wheel at five
// levels: low, three steps up, high.
const uint8_t levels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// k is 0..23: six sectors of four steps, in which one component moves while the others stay at lo
// or hi. up stops short of lv[4] within a sector; the next sector starts there, so no colour comes
// twice in a row of levels.
void hue(const uint8_t lv[5], int k, uint8_t rgb[3])
{
    const uint8_t lo = lv[0], hi = lv[4];
    const int j = k % 4;
    const uint8_t up = lv[j];       // L, a, b, c
    const uint8_t down = lv[4 - j]; // H, c, b, a
    switch (k / 4) {
    case 0:
        rgb[0] = up;
        rgb[1] = lo;
        rgb[2] = hi;
        break;
    case 1:
        rgb[0] = hi;
        rgb[1] = lo;
        rgb[2] = down;
        break;
    case 2:
        rgb[0] = hi;
        rgb[1] = up;
        rgb[2] = lo;
        break;
    case 3:
        rgb[0] = down;
        rgb[1] = hi;
        rgb[2] = lo;
        break;
    case 4:
        rgb[0] = lo;
        rgb[1] = hi;
        rgb[2] = up;
        break;
    default:
        rgb[0] = lo;
        rgb[1] = down;
        rgb[2] = hi;
        break;
    }
}

} // namespace

void vgapalette(uint8_t index, uint8_t rgb[3])
{
    if (index < 16) {
        for (int i = 0; i < 3; i++)
            rgb[i] = ega16[index][i];
    } else if (index < 32) {
        rgb[0] = rgb[1] = rgb[2] = greys[index - 16];
    } else if (index < 248) {
        // Index 37 gives n 5: row 0 and k 5, which is sector 1 at step 1, or (63, 0, 47).
        const int n = index - 32;
        hue(levels[n / 24], n % 24, rgb);
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
}
