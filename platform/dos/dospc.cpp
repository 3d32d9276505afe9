// dospc.cpp - the backend for a real DOS PC: the services of platform.h
// are the video BIOS (int 10h), video memory at segment A000h, the mouse
// driver (int 33h, in dosmouse.cpp) and memory from DOS (int 21h), called
// through the DOS runtime beside it.
//
// Before main (after the static constructors), dosstart checks that a
// mouse driver is there: without one the programs could never be ended.
// It says so in one line and exits, the screen untouched. Then it takes
// the largest free DOS block whole: dos_alloc and dos_free serve the
// programs' blocks from it as DOS would (arena.h), without the cost of a
// DOS call each (fintrail asks for a span table per polygon). So no DOS
// call at all is made while mode 13h is shown, and DOS never checks for
// Ctrl-C there (it would write "^C" onto the picture). dosend, at exit,
// gives the block back.
#include <cstdio>
#include <cstdlib>

#include "arena.h"
#include "dos.h"
#include "platform.h"

namespace {

arenatype heap;
uint16_t heapseg; // the DOS block behind heap; 0 before dosstart takes it

// The text screen the program started on: its mode, rows and character
// height (the BIOS data area's 49h, 84h + 1 and 85h), kept when mode 13h
// is set; mode FFh before that.
struct textscreentype {
    uint8_t mode, rows, height;
};
textscreentype textscreen = {0xff, 0, 0};

regstype call(uint8_t n, uint16_t ax)
{
    regstype r = regsfor(ax);
    dosint(n, &r);
    return r;
}

} // namespace

extern "C" void dosstart()
{
    // A vector of 0000:0000 or one pointing at a bare IRET is no driver.
    const regstype v = call(0x21, 0x3533);
    const uint32_t handler = (static_cast<uint32_t>(v.es) << 4) + (v.bx & 0xffff);
    const bool vector = handler != 0 && *static_cast<const uint8_t *>(pointer(handler)) != 0xcf;
    if (!vector || (call(0x33, 0x0000).ax & 0xffff) != 0xffff) {
        std::fputs("This program needs a mouse driver.\n", stdout);
        std::exit(1);
    }
    regstype r = regsfor(0x4800);
    r.bx = 0xffff;
    dosint(0x21, &r); // refused, with the largest free block's paragraphs in BX
    const uint32_t paras = r.bx & 0xffff;
    r = regsfor(0x4800);
    r.bx = paras;
    dosint(0x21, &r);
    if (!(r.flags & CARRY)) {
        heapseg = static_cast<uint16_t>(r.ax);
        arenainit(&heap, pointer(static_cast<uint32_t>(heapseg) << 4), paras * PARAGRAPH);
    }
}

extern "C" void dosend()
{
    if (heapseg == 0)
        return;
    regstype r = regsfor(0x4900);
    r.es = heapseg;
    dosint(0x21, &r);
}

// Setting a colour text mode makes 25 rows of the BIOS's usual font; the
// rows the program started with (80x50 with the 8x8 font, 80x43, 80x28)
// come back with the scan lines (200, 350 or 400) and the ROM font of
// their height. Other heights are fonts of the user's own, which no mode
// set restores.
void bios_setmode(uint8_t mode)
{
    const auto *bios = static_cast<const volatile uint8_t *>(pointer(0x400));
    if (mode == GRAPHICSMODE && bios[0x49] != GRAPHICSMODE)
        textscreen = {bios[0x49], static_cast<uint8_t>(bios[0x84] + 1), bios[0x85]};
    const bool text = mode == textscreen.mode && mode <= 3;
    if (text) {
        const int lines = textscreen.rows * textscreen.height;
        regstype r = regsfor(static_cast<uint16_t>(0x1200 | (lines <= 200 ? 0 : lines <= 350 ? 1 : 2)));
        r.bx = 0x30;
        dosint(0x10, &r);
    }
    call(0x10, mode);
    if (text && bios[0x85] != textscreen.height) {
        const uint8_t h = textscreen.height;
        const uint16_t font = h == 8 ? 0x1112 : h == 14 ? 0x1111 : h == 16 ? 0x1114 : 0; // the ROM's fonts
        if (font)
            call(0x10, font);
    }
}

uint8_t bios_getmode()
{
    return static_cast<uint8_t>(call(0x10, 0x0f00).ax);
}

void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    regstype regs = regsfor(0x1010);
    regs.bx = reg;
    regs.dx = static_cast<uint32_t>(r) << 8;
    regs.cx = (static_cast<uint32_t>(g) << 8) | b;
    dosint(0x10, &regs);
}

uint8_t *vga_memory()
{
    return static_cast<uint8_t *>(pointer(0xa0000));
}

// One DOS request can ask for 65535 paragraphs at most.
void *dos_alloc(std::size_t size)
{
    if (size > 0xffff0)
        return nullptr;
    return arenaalloc(&heap, size == 0 ? 1 : static_cast<uint32_t>((size + PARAGRAPH - 1) / PARAGRAPH));
}

void dos_free(void *block)
{
    arenafree(&heap, block);
}

void window_help(const char *)
{
    // No keys of its own: the program's mouse is all there is.
}

const char *data_folder(const char *, int16_t)
{
    return nullptr; // the current directory is all a program looks in
}

void window_setup(bool, int16_t, int8_t)
{
    // The screen is the PC's own.
}
