#include "picture.h"

#include <cstdio>
#include <cstring>

#include "platform.h"

Picture *loadptrpic(const char *filename)
{
    std::FILE *f = std::fopen(filename, "rb");
    if (!f)
        return nullptr;
    const int xsize = std::fgetc(f);
    const int ysize = std::fgetc(f);
    // Without both header bytes there is no size to trust.
    if (xsize == EOF || ysize == EOF) {
        std::fclose(f);
        return nullptr;
    }
    const uint16_t pixels = static_cast<uint16_t>(xsize * ysize);
    Picture *pic = static_cast<Picture *>(dos_alloc(pixels + 2u));
    if (!pic) {
        std::fclose(f);
        return nullptr;
    }
    pic[0] = static_cast<uint8_t>(xsize);
    pic[1] = static_cast<uint8_t>(ysize);
    // Pixels a short file leaves out read as colour 0.
    const std::size_t got = std::fread(pic + 2, 1, pixels, f);
    std::memset(pic + 2 + got, 0, pixels - got);
    std::fclose(f);
    return pic;
}
