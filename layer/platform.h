// platform.h - the PC services the layer is built on, and what a backend
// promises about them.
//
// The layer (screen.h, draw.h) calls nothing of the machine but these few
// routines. Each executable links exactly one backend (trails_program or
// trails_backend in platform/CMakeLists.txt; a second one fails the build),
// each a folder of platform/:
//   sim   sim/simpc.cpp   a simulated PC for tests and tools (see simpc.h)
//   sdl   sdl/sdlpc.cpp   a real window with mouse input, through SDL2
//                         (the window itself in sdl/sdlwindow.cpp)
//   web   web/webpc.cpp   a canvas in a web page (emscripten)
//   dos   dos/dospc.cpp   a real PC: the BIOS, mode 13h video memory and
//                         the mouse driver themselves (built with
//                         platform/dos/toolchain.cmake). It polls as a real
//                         PC does, with no latch, and it ends the run
//                         before main when there is no mouse driver.
// template/templatepc.cpp is the pattern of a new one. The emulating backends (sim,
// sdl, web) keep the PC's state in machine.h, which defines vga_memory,
// dos_alloc and dos_free for them.
//
// Meanings, those of the original services:
//   bios_setmode   video BIOS set mode. Mode 13h shows vga_memory() as a
//                  320x200 picture, clears it to 0 and loads the default
//                  256-colour palette; any other mode leaves graphics.
//   bios_getmode   video BIOS get current mode (3, text, at start).
//   bios_setdac    set one DAC register; only the low 6 bits of each
//                  component and the low 8 bits of the register count.
//   vga_memory     the 64000 bytes of mode 13h video memory; the address
//                  never changes, and what is written there is shown.
//   mouse_reset    mouse driver reset: defaults for the current mode, the
//                  pointer at the centre (320, 100 in driver units).
//   mouse_status   mouse driver status: button mask (bit 0 left, 1 right,
//                  2 middle), horizontal 0..639 and vertical 0..199 in 13h.
//   dos_alloc      heap block of `size` bytes, or null when refused.
//   dos_free       release a block from dos_alloc (null is ignored).
// Three more, of the machine rather than of the PC. The programs' command
// line (options.h) hands on how the user wants the picture shown, and
// asks what the backend's user can do:
//   window_setup   called once, before the first mode set: the picture of
//                  mode 13h starts in fullscreen, and in a window of
//                  `scale` x 320x240 points (0: the backend's own choice),
//                  with the CRT look when `crt` is 1, without it when 0
//                  (-1: the backend's own choice). Backends without a
//                  window of their own ignore it.
//   window_help    the backend's part of a program's --help on stdout:
//                  how its user ends a program and what keys it has
//                  (`program` names the program); nothing where it has
//                  none of its own.
// And a program's data files (datafile.h) are looked for in the current
// folder, then in the folders the backend names:
//   data_folder    the i-th (from 0) folder after the current one where
//                  `program`'s data files are looked for, or null past the
//                  last; the string lasts until a call for another
//                  program. The host backends (sim, sdl, web) name the
//                  executable's folder, <it>/../share/<program> and the
//                  configured data folder <datadir>/<program>
//                  (posix/datafolders.cpp); web and dos none.
//
// The contract beyond the meanings:
// - Showing. The programs never ask for a picture: whatever is written to
//   video memory must come to be shown. A backend without hardware that
//   scans video memory (sdl, web) has no thread of its own touching it;
//   it pumps its input and shows the picture inside mouse_status, which
//   every frame loop calls, at most once a display refresh.
// - Input. A press is latched (windowmap.h, latchtype) so that a click
//   that comes and goes between two button tests is still seen. The
//   pointer is reported in driver units as a mode-13h driver does: x even.
// - Blocking. Only bios_setmode and mouse_status may block. bios_setmode
//   for as long as opening or closing the picture takes (a window, the
//   page's canvas). mouse_status for at most one display refresh (about
//   17 ms) when the program has nothing new to show and no input is
//   unseen, so an idle program sleeps instead of spinning; and for as
//   long as the host takes to come back (web: one animation frame). The
//   other routines return at once.
// - Ending. A backend may end the process from inside mouse_status when
//   its user asks to quit and the program fails to leave (sdl: one second
//   after a quit request reads as a held button); from bios_setmode when
//   mode 13h cannot be shown at all; dos before main when there is no
//   mouse driver. Nowhere else.
#pragma once
#include <cstddef>
#include <cstdint>

// Mode 13h, the one graphics mode, and its picture: SCREENW x SCREENH
// bytes, one a pixel, row by row.
constexpr uint8_t GRAPHICSMODE = 0x13;
constexpr int SCREENW = 320;
constexpr int SCREENH = 200;
constexpr int SCREENSIZE = SCREENW * SCREENH;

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
void window_setup(bool fullscreen, int16_t scale, int8_t crt);
void window_help(const char *program);
const char *data_folder(const char *program, int16_t i);
