// simpc.h - the simulated PC: platform.h without hardware.
//
// Tests and headless tools link simpc.cpp as the backend and drive whole
// programs through it. The machine boots in mode 3 (text); setting mode 13h
// clears video memory and loads the default palette; the DAC keeps 6 bits.
//
// Mouse: a script of steps, each a state (driver units: x 0..639, y 0..199)
// held for a number of status reads; after the last step its state holds.
// A script that never presses a button would run a program forever, so a
// machine that reads the held last state a million times aborts.
//
//   sim_boot()              power on: everything below reset
//   sim_script(steps, n)    the mouse script (copied)
//   sim_source(fn, ctx)     or: fn(ctx, read) gives the state of each read
//   sim_onread(fn, ctx)     fn(ctx, read) runs at every status read, before
//                           it is answered (read counts from 0)
// ctx is the caller's, handed back as it was given; a null fn stops the
// calls.
//   sim_capture(on)         keep a copy of video memory at every status
//                           read where it changed: the frames shown
//   sim_refusealloc(nth)    refuse the nth dos_alloc from boot (1-based)
// Observations: sim_frames(), sim_modes() (every mode set, in order),
// sim_events() (the calls made, as text: "getmode", "setmode 19", "reset",
// "dac 5 1 2 3", "refuse 128"), sim_reads(), sim_dac(reg), sim_allocs()
// (requests made) and sim_liveblocks() (allocated and not yet freed).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

struct mousestep {
    int16_t x;
    int16_t y;
    uint16_t buttons;
    long reads;
};

void sim_boot();
void sim_script(const mousestep *steps, std::size_t n);
void sim_script(const std::vector<mousestep> &steps);
void sim_source(mousestate (*fn)(void *ctx, long read), void *ctx);
void sim_onread(void (*fn)(void *ctx, long read), void *ctx);
void sim_capture(bool on);
void sim_refusealloc(long nth);

const std::vector<std::vector<uint8_t>> &sim_frames();
const std::vector<uint8_t> &sim_modes();
const std::vector<std::string> &sim_events();
long sim_reads();
const uint8_t *sim_dac(uint8_t reg);
long sim_allocs();
long sim_liveblocks();
