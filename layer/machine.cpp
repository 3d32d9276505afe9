/*
 * Keeps the emulated PC's state in one global record beside a static picture buffer. Power on and
 * a switch to mode 13h both clear that buffer and reload the palette, while heap requests are
 * numbered and put to the veto before they reach malloc.
 */
#include "machine.h"

#include <cstdlib>
#include <cstring>

#include "vgapalette.h"

namespace {

uint8_t videomem[SCREENSIZE];

void defaultpalette()
{
    for (int i = 0; i < 256; i++)
        vgapalette(static_cast<uint8_t>(i), machine.dac[i]);
}

} // namespace

machinetype machine = {3, {}, 0, 0, nullptr};

void machine_boot()
{
    machine = {3, {}, 0, 0, nullptr};
    std::memset(videomem, 0, sizeof videomem);
    defaultpalette();
}

bool machine_setmode(uint8_t mode)
{
    machine.mode = mode;
    if (mode != GRAPHICSMODE)
        return false;
    std::memset(videomem, 0, sizeof videomem);
    defaultpalette();
    return true;
}

const uint8_t *machine_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t *e = machine.dac[reg & 0xff];
    dackeep(e, r, g, b);
    return e;
}

uint8_t *vga_memory()
{
    return videomem;
}

void *dos_alloc(std::size_t size)
{
    const long nth = ++machine.allocs;
    if (machine.refuse && machine.refuse(nth, size))
        return nullptr;
    // malloc(0) may return null, which a caller would take for a refusal, so an empty request gets
    // one byte.
    void *block = std::malloc(size ? size : 1);
    if (block)
        machine.live++;
    return block;
}

void dos_free(void *block)
{
    if (!block)
        return;
    machine.live--;
    std::free(block);
}
