// machine.h - the emulated PC's state, shared by the backends that emulate
// one (the simulated PC, the window, the web page).
//
// The state the services of platform.h work on, kept once:
//   machine.mode      the BIOS video mode (3, text, at power on)
//   machine.dac       the 256 DAC registers, 6-bit components
//   machine.allocs    dos_alloc requests made, refused ones included
//   machine.live      blocks allocated and not yet freed
//   machine.refuse    a backend's veto on the nth request (1-based, since
//                     power on) of `size` bytes, or null for none: a vetoed
//                     dos_alloc answers null
// Routines:
//   machine_boot()    power on: mode 3, video memory 0, default palette,
//                     no blocks counted, no veto
//   machine_setmode(mode)  the state's share of bios_setmode: the mode is
//                     kept; 13h clears video memory to 0 and loads the
//                     default palette. True when the mode is 13h.
//   machine_setdac(reg, r, g, b)  the state's share of bios_setdac: the
//                     low 8 bits of reg pick the register, which keeps the
//                     low 6 bits of each component. Returns the register.
// This module also defines vga_memory, dos_alloc and dos_free of
// platform.h, so a backend built on it writes only the mode, DAC and mouse
// services (plus whatever it shows). A backend on a real PC has all of
// this in its hardware and leaves the module out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform.h"

struct machinetype {
    uint8_t mode;
    uint8_t dac[256][3];
    long allocs;
    long live;
    bool (*refuse)(long nth, std::size_t size);
};

extern machinetype machine;

void machine_boot();
bool machine_setmode(uint8_t mode);
const uint8_t *machine_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b);
