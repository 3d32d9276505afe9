// platform.h - the PC services the layer is built on.
//
// The layer (screen.h, draw.h) calls nothing of the machine but these few
// routines. Exactly one backend is linked into each executable:
//   simpc.cpp  - a simulated PC for tests and headless runs (see simpc.h)
//   sdlpc.cpp  - a real window with mouse input
// Their meanings are those of the original services:
//   bios_setmode   video BIOS set mode. Mode 13h shows vga_memory() as a
//                  320x200 picture, clears it to 0 and loads the default
//                  256-colour palette; any other mode leaves graphics.
//   bios_getmode   video BIOS get current mode (3, text, at start).
//   bios_setdac    set one DAC register; only the low 6 bits of each
//                  component and the low 8 bits of the register count.
//   vga_memory     the 64000 bytes of mode 13h video memory; the address
//                  never changes, and what is written there is shown.
//   mouse_reset    mouse driver reset: defaults for the current mode.
//   mouse_status   mouse driver status: button mask (bit 0 left, 1 right,
//                  2 middle), horizontal 0..639 and vertical 0..199 in 13h.
//   dos_alloc      heap block of `size` bytes, or null when refused.
//   dos_free       release a block from dos_alloc (null is ignored).
#pragma once
#include <cstddef>
#include <cstdint>

struct mousestate {
    uint16_t buttons;
    int16_t x;
    int16_t y;
};

void bios_setmode(uint8_t mode);
uint8_t bios_getmode();
void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b);
uint8_t *vga_memory();
void mouse_reset();
mousestate mouse_status();
void *dos_alloc(std::size_t size);
void dos_free(void *block);
