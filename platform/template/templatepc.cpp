// templatepc.cpp - the pattern of a new backend; it compiles but is linked
// into nothing.
//
// A new backend is this file copied as platform/<kind>/<kind>pc.cpp, with
// the marked parts filled in, and one line in platform/CMakeLists.txt:
//   trails_backend_library(<kind> SOURCES <kind>/<kind>pc.cpp ${machine})
// after which trails_program(... BACKEND <kind>) builds a program on it.
// A backend that emulates the PC (a window, a canvas, a test rig) keeps
// the state in machine.h, which also gives it vga_memory, dos_alloc and
// dos_free; a backend on a real PC leaves ${machine} out and defines
// those three over the hardware (video memory at A000h:0000, the heap).
// The contract each routine keeps is in platform.h.
#include "machine.h"

namespace {

// What the backend shows: open its surface for 13h, close it otherwise.
void showmode(bool graphics)
{
    (void)graphics; // fill in
}

// What the backend shows of a changed DAC: its colour table from
// machine.dac (6-bit components; widen6 in vgapalette.h for 8 bits).
void showpalette()
{
    // fill in
}

// Input and picture, between two reads: take the pointer's new place and
// buttons, show video memory if it changed and the display can take it.
// Returns the driver's state in driver units (see platform.h).
mousestate pump()
{
    // fill in
    return {0, 320, 100};
}

} // namespace

// Keeps the mode; 13h clears video memory and loads the default palette
// (machine_setmode), then the backend shows it. Any other mode leaves
// graphics: nothing of video memory need be shown.
void bios_setmode(uint8_t mode)
{
    const bool graphics = machine_setmode(mode);
    showmode(graphics);
    if (graphics)
        showpalette();
}

// The mode last set, 3 (text) before any.
uint8_t bios_getmode()
{
    return machine.mode;
}

// One DAC register, 6 bits a component; the picture shows it from now on.
void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    machine_setdac(reg, r, g, b);
    showpalette();
}

// The driver's defaults: pointer at the centre, (320, 100) in driver
// units; motion from before the reset is dropped.
void mouse_reset()
{
    // fill in
}

// Polled in every frame loop, as often as the program likes: this is where
// a backend without threads pumps its input and shows the picture.
mousestate mouse_status()
{
    return pump();
}

// How the user wants the picture shown, from the command line (options.h):
// fullscreen, a window of scale x 320x240 (0: the backend's choice), and
// the CRT look on (1), off (0) or the backend's choice (-1). A backend
// without a window of its own ignores it.
void window_setup(bool fullscreen, int16_t scale, int8_t crt)
{
    (void)fullscreen; // fill in
    (void)scale;
    (void)crt;
}

// The backend's lines of a program's --help (keys, how to end it), after
// the options' lines (an empty line first for a paragraph of its own);
// nothing when it has none.
void window_help(const char *program)
{
    (void)program; // fill in
}

// The folders after the current one where `program`'s data files are
// looked for, the i-th of them or null past the last (a POSIX host may
// link posix/datafolders.cpp instead).
const char *data_folder(const char *program, int16_t i)
{
    (void)program; // fill in
    (void)i;
    return nullptr;
}
