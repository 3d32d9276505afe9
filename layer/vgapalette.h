// vgapalette.h - the standard VGA palette that mode 13h loads.
//
// vgapalette(i, rgb) writes the three 6-bit components (0..63) of entry i.
// widen6(v) turns a 6-bit component into 8 bits as a display shows it.
// dackeep(rgb, r, g, b) stores a DAC register as the hardware keeps it:
// the low 6 bits of each component.
#pragma once
#include <cstdint>

void vgapalette(uint8_t index, uint8_t rgb[3]);

inline void dackeep(uint8_t rgb[3], uint8_t r, uint8_t g, uint8_t b)
{
    rgb[0] = r & 63;
    rgb[1] = g & 63;
    rgb[2] = b & 63;
}

constexpr uint8_t widen6(uint8_t v)
{
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
