// conform.h - the program that every backend's harness runs to check the
// contract of platform.h the same way (tests/conform/).
//
// conformmain() sets mode 13h and notes whether the mode reads back and
// video memory came cleared; draws the 256 colours as a 16x16 grid (cell
// i: columns 20 * (i % 16) to 20 * (i % 16) + 19, rows 12 * (i / 16) to
// 12 * (i / 16) + 11, colour i) and writes DAC register SETREG; resets the
// mouse and notes whether it reads the centre (160, 100); then, three
// status reads a frame (the button test, x, y), notes every extreme of
// the pointer's range reached and any read outside it, until a click. It
// restores the mode it started in, waits for the release and returns 0
// when every note was good, else 1.
// The notes are the bar below the grid, rows 192 to 199, eight cells of 40
// columns: BARMODE, BARCLEAR, BARCENTRE, BARLEFT (x 0 seen), BARRIGHT (x
// 319), BARTOP (y 0), BARBOTTOM (y 199), BARRANGE (no read outside
// 0..319, 0..199), each NOTEGOOD, NOTEBAD or, for an extreme not yet
// reached, NOTEWAIT.
#pragma once
#include <cstdint>

constexpr int16_t GRIDCELLW = 20;
constexpr int16_t GRIDCELLH = 12;
constexpr int16_t BARTOPROW = 192;
constexpr int16_t BARCELLW = 40;
constexpr uint8_t SETREG = 254;
constexpr uint8_t SETRGB[3] = {63, 21, 42};
constexpr uint8_t NOTEGOOD = 2, NOTEBAD = 4, NOTEWAIT = 8; // green, red, grey

enum barcell { BARMODE, BARCLEAR, BARCENTRE, BARLEFT, BARRIGHT, BARTOP, BARBOTTOM, BARRANGE, BARCELLS };

int conformmain();
