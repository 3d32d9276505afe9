// picconv.h - picture files for the tools: a careful reader, the default
// palette's nearest colours, and conversion to and from PNG.
//
// A picture file is byte 0 the width, byte 1 the height (0..255 each), then
// width*height colour indices row by row from the top, left to right.
//
//   scanpic(path, &pic, &err)    reads a picture file and says how well it
//                                is formed (pic.form); false with a message
//                                when the file cannot be read at all
//   writepic(path, pic, &err)    writes a picture file, whole or not at all
//   nearest(r, g, b)             the entry 1..255 of the default palette,
//                                as a display shows it, nearest to an 8-bit
//                                colour (squared distance; the lower entry
//                                on a tie); never 0, which is transparent
//   pngtopic(path, &pic, &err)   reads a PNG of any kind libpng reads:
//                                pixels under half opacity become 0, the
//                                others their nearest colour (a palette PNG
//                                entry equal to the default palette's entry
//                                of the same number keeps it). Width or
//                                height above 255 is refused
//   pictopng(path, pic, opaque, &err)   writes the picture as a palette
//                                PNG of the default palette, colour 0
//                                transparent unless opaque
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int PICMAX = 255;

enum picform {
    PICWHOLE,    // exactly 2 + width*height bytes
    PICTRAILING, // complete, with bytes after the last pixel
    PICSHORT,    // fewer pixel bytes than width*height
    PICNOHEADER, // not even the width and height
};

struct picfiletype {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // the pixel bytes present, at most width*height
    picform form = PICWHOLE;
    long filesize = 0;
};

bool scanpic(const char *path, picfiletype *pic, std::string *err);
bool writepic(const char *path, const picfiletype &pic, std::string *err);
uint8_t nearest(uint8_t r, uint8_t g, uint8_t b);
bool pngtopic(const char *path, picfiletype *pic, std::string *err);
bool pictopng(const char *path, const picfiletype &pic, bool opaque, std::string *err);
