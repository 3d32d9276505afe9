// screen.h - screen and mouse services of the 320x200, 256-colour mode.
//
// Drawing target
//   vmem          where putpixel, cls, the span writer and the sprite
//                 routines write: 64000 bytes, 320 columns x 200 rows,
//                 pixel (x, y) at offset y*320 + x. Starts at video memory.
// Write modes (WriteMode) combine colour c with destination byte d:
//   0 d = c   1 d ^= c   2 d |= c   3 d &= c   4 d = c if c != 0
//   5 d = c if d == 0   6 d = d + c (mod 256)   anything else: no write
// Routines
//   initscrn(mode)   set the video mode (GRAPHICSMODE, 13h, for graphics)
//   csmode()         the current video mode
//   putpixel(x, y, colour, mode)   one pixel, ignored off the screen
//   cls()            all 64000 bytes of the target to 0
//   palette(c, r, g, b)   DAC register c, components reduced modulo 64
//   initmouse()      reset the mouse driver
//   mousex(), mousey()   pointer column 0..319 and row 0..199
//   buttonpressed()  0 when no button is down, non-zero otherwise
// mousex, mousey and buttonpressed each make their own status read.
//
// A program's whole loop (more in docs/programs.md):
//   const uint8_t was = csmode();
//   initscrn(0x13);                 // cleared, the default palette
//   initmouse();
//   while (!buttonpressed())        // whatever is in vmem is shown
//       putpixel(mousex(), mousey(), 15, WRITESET);
//   initscrn(static_cast<int8_t>(was));
// Failure: none of these reports one. A pixel off the screen is not
// drawn; where a backend may end the process (no window for mode 13h, a
// quit the program does not follow, no mouse driver on DOS) platform.h
// says.
#pragma once
#include <cstdint>

#include "platform.h" // SCREENW, SCREENH, SCREENSIZE, GRAPHICSMODE

using WriteMode = int8_t;

// The write modes by name, as the table above; polygon (draw.h) reads
// WRITEKEYED as POLYOUTLINE.
constexpr WriteMode WRITESET = 0;
constexpr WriteMode WRITEXOR = 1;
constexpr WriteMode WRITEOR = 2;
constexpr WriteMode WRITEAND = 3;
constexpr WriteMode WRITEKEYED = 4; // colour 0 is transparent
constexpr WriteMode WRITEUNDER = 5; // only pixels holding 0 are painted
constexpr WriteMode WRITEADD = 6;

extern uint8_t *vmem;

// Points vmem at `target` (a SCREENSIZE buffer, or vga_memory()) and
// returns where it pointed: uint8_t *keep = setvmem(buf); ...; setvmem(keep);
inline uint8_t *setvmem(uint8_t *target)
{
    uint8_t *const old = vmem;
    vmem = target;
    return old;
}

void initscrn(int8_t mode);
uint8_t csmode();
void putpixel(int16_t x, int16_t y, uint8_t colour, WriteMode mode);
void cls();
void palette(int16_t c, int8_t r, int8_t g, int8_t b);
void initmouse();
int16_t mousex();
int16_t mousey();
int8_t buttonpressed();
