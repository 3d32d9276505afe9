#include "palpng.h"

#include <png.h>

#include <cerrno>

namespace {

void onerror(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onwarning(png_structp, png_const_charp)
{
    // Warnings concern nothing this writer makes.
}

} // namespace

bool palpng(std::FILE *f, const uint8_t *pixels, int w, int h, const uint8_t pal[][3], int ncolours)
{
    if (w <= 0 || h <= 0 || ncolours < 1 || ncolours > 256) {
        errno = EINVAL;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onerror, onwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_color colours[256];
    for (int i = 0; i < ncolours; i++)
        colours[i] = {pal[i][0], pal[i][1], pal[i][2]};
    bool ok = info != nullptr;
    // Only plain data lives across the jump: libpng reports failure by it.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, colours, ncolours);
        png_write_info(png, info);
        for (int y = 0; y < h; y++)
            png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return ok && std::fflush(f) == 0 && !std::ferror(f);
}
