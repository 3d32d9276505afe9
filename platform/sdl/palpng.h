// palpng.h - paletted PNG images, free of any platform and library.
//
//   palpng(f, pixels, w, h, pal, ncolours)
//       writes to the open stream f an 8-bit palette PNG of w x h pixels,
//       `pixels` holding w*h colour indices row by row from the top, with
//       a palette of ncolours (1..256) RGB triples of 8 bits each. False
//       when the stream refuses the bytes (errno says why) or an argument
//       is out of range (errno EINVAL).
//   Example: palpng(f, vga_memory(), 320, 200, rgb, 256)
// The image data is not compressed (stored deflate blocks): a 320x200
// picture takes about 64 KB, and no compression library is needed on any
// system the programs are built for.
#pragma once
#include <cstdint>
#include <cstdio>

bool palpng(std::FILE *f, const uint8_t *pixels, int w, int h, const uint8_t pal[][3], int ncolours);
