#include "screen.h"

#include <cstring>

#include "platform.h"

uint8_t *vmem = vga_memory();

void initscrn(int8_t mode)
{
    bios_setmode(static_cast<uint8_t>(mode));
}

uint8_t csmode()
{
    return bios_getmode();
}

void putpixel(int16_t x, int16_t y, uint8_t colour, WriteMode mode)
{
    if (x < 0 || x > SCREENW - 1 || y < 0 || y > SCREENH - 1)
        return;
    uint8_t &d = vmem[(y << 8) + (y << 6) + x];
    switch (mode) {
    case WRITESET: d = colour; break;
    case WRITEXOR: d ^= colour; break;
    case WRITEOR: d |= colour; break;
    case WRITEAND: d &= colour; break;
    case WRITEKEYED:
        if (colour != 0)
            d = colour;
        break;
    case WRITEUNDER:
        if (d == 0)
            d = colour;
        break;
    case WRITEADD: d = static_cast<uint8_t>(d + colour); break;
    default: break;
    }
}

void cls()
{
    std::memset(vmem, 0, SCREENSIZE);
}

void palette(int16_t c, int8_t r, int8_t g, int8_t b)
{
    // Signed remainders: negative components reach the DAC as their
    // two's-complement byte, of which it keeps the low 6 bits.
    bios_setdac(static_cast<uint16_t>(c), static_cast<uint8_t>(r % 64), static_cast<uint8_t>(g % 64),
                static_cast<uint8_t>(b % 64));
}

void initmouse()
{
    mouse_reset();
}

int16_t mousex()
{
    // Arithmetic shift: the driver counts two units per screen column.
    return static_cast<int16_t>(mouse_status().x >> 1);
}

int16_t mousey()
{
    return mouse_status().y;
}

int8_t buttonpressed()
{
    return static_cast<int8_t>(mouse_status().buttons & 0xff);
}
