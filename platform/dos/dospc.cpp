// dospc.cpp - the backend for a real DOS PC: the services of platform.h
// are the video BIOS (int 10h), video memory at segment A000h, the mouse
// driver (int 33h) and DOS memory blocks (int 21h), called through the
// DOS runtime beside it.
//
// Before main (after the static constructors), dosstart checks that a
// mouse driver is there: without one the programs could never be ended.
// It says so in one line and exits, the screen untouched.
#include <cstdio>
#include <cstdlib>

#include "dos.h"
#include "platform.h"

namespace {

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
}

void bios_setmode(uint8_t mode)
{
    call(0x10, mode);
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

void mouse_reset()
{
    call(0x33, 0x0000);
}

mousestate mouse_status()
{
    const regstype r = call(0x33, 0x0003);
    return {static_cast<uint16_t>(r.bx), static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
}

void *dos_alloc(std::size_t size)
{
    if (size > 0xffff0)
        return nullptr;
    regstype r = regsfor(0x4800);
    r.bx = size == 0 ? 1 : static_cast<uint32_t>((size + 15) >> 4);
    dosint(0x21, &r);
    if (r.flags & CARRY)
        return nullptr;
    return pointer((r.ax & 0xffff) << 4);
}

void dos_free(void *block)
{
    if (!block)
        return;
    regstype r = regsfor(0x4900);
    r.es = static_cast<uint16_t>(linear(block) >> 4);
    dosint(0x21, &r);
}

void window_setup(bool, int16_t)
{
    // The screen is the PC's own.
}
