/*
 * Adapts the benchmark pictures to SDL and to 32-bit drawing, and compares the results. One lazily
 * made palette underlies both the 8-bit surfaces and the ARGB conversion, and its red component
 * equals the index, which is what lets the mixed comparison work. Pictures are a width byte, a
 * height byte and then the pixels.
 */
#include "peers.h"

#include <algorithm>
#include <cmath>

SDL_Palette *benchpalette()
{
    static SDL_Palette *pal = [] {
        SDL_Palette *p = SDL_AllocPalette(256);
        SDL_Color colours[256];
        // The casts wrap modulo 256: index 10 becomes red 10, green 245 and blue 370 - 256 = 114,
        // which argb() packs as 0xff0af572.
        for (int i = 0; i < 256; i++)
            colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 37), 255};
        SDL_SetPaletteColors(p, colours, 0, 256);
        return p;
    }();
    return pal;
}

uint32_t argb(uint8_t index)
{
    const SDL_Color c = benchpalette()->colors[index];
    return 0xff000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

SDL_Surface *surface8(uint8_t *pixels, int w, int h)
{
    // The surface refers to the caller's pixels without copying them, so they must outlive it.
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 8, w, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(s, benchpalette());
    return s;
}

SDL_Surface *picsurface(const uint8_t *pic, bool key)
{
    // SDL only reads a blit's source; the cast lets it wrap the picture.
    SDL_Surface *s = surface8(const_cast<uint8_t *>(pic + 2), pic[0], pic[1]);
    if (key)
        SDL_SetColorKey(s, SDL_TRUE, 0);
    return s;
}

void widen(const uint8_t *src, uint32_t *dst, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = argb(src[i]);
}

std::vector<uint32_t> keyedargb(const uint8_t *pic)
{
    std::vector<uint32_t> p(static_cast<size_t>(pic[0]) * pic[1]);
    // Opaque pixels are unchanged by premultiplying, and a transparent one is all zero, so no
    // multiplication is needed.
    for (size_t i = 0; i < p.size(); i++)
        p[i] = pic[2 + i] ? argb(pic[2 + i]) : 0;
    return p;
}

long diffpixels8(const uint8_t *a, const uint8_t *b)
{
    long n = 0;
    for (int i = 0; i < 64000; i++)
        n += a[i] != b[i];
    return n;
}

// Looks at red alone, so it holds only for targets coloured through the shared palette.
long diffpixels32(const uint8_t *a, const uint32_t *b)
{
    long n = 0;
    for (int i = 0; i < 64000; i++)
        n += a[i] != ((b[i] >> 16) & 0xff);
    return n;
}

SDL_Rect bbox(int x, int y, int w, int h, int px, int py, double ang, double scale)
{
    const double c = std::cos(ang) * scale, s = std::sin(ang) * scale;
    double lox = 1e9, hix = -1e9, loy = 1e9, hiy = -1e9;
    // Bit 0 of k picks the left or right edge and bit 1 the top or bottom, covering all four
    // corners.
    for (int k = 0; k < 4; k++) {
        const double u = (k & 1 ? w : 0) - px, v = (k & 2 ? h : 0) - py;
        const double sx = x + u * c - v * s, sy = y + u * s + v * c;
        lox = std::min(lox, sx);
        hix = std::max(hix, sx);
        loy = std::min(loy, sy);
        hiy = std::max(hiy, sy);
    }
    const int x1 = std::max(0, static_cast<int>(std::floor(lox))), y1 = std::max(0, static_cast<int>(std::floor(loy)));
    // One extra pixel is kept as margin: a 10x10 picture about (5, 5) at x = 100, unturned and
    // unscaled, spans 95 to 105 and gives x1 = 95, x2 = 106.
    const int x2 = std::min(320, static_cast<int>(std::ceil(hix)) + 1);
    const int y2 = std::min(200, static_cast<int>(std::ceil(hiy)) + 1);
    // A picture wholly off the screen would give a negative size, which becomes 0.
    return {x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}
