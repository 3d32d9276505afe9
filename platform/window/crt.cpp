/*
 * Turns a box size into one darkening factor per row and column, then multiplies each pair into
 * pixels already drawn. Drawing works in place, so a second pass over the same rows darkens them
 * again.
 */
#include "crt.h"

#include "platform.h"

#include <cstdlib>
#include <cstring>

uint16_t crtline(int i, int n, int m, int gap, int dark)
{
    if (n < CRTLINEMIN * m)
        return 256;
    // Where the line's centre falls in its picture line, in 256ths.
    const int64_t at = (static_cast<int64_t>(2 * i + 1) * m * 256 / (2 * n)) % 256;
    // With n 720, m 200 and gap 100, rows 0 to 3 land at 35, 106, 177 and 248; the last two reach
    // 156 and go dark.
    return static_cast<uint16_t>(at >= 256 - gap ? dark : 256);
}

bool crtmake(crttype *crt, int w, int h, boxtype part)
{
    *crt = {};
    if (part.w < 1 || part.h < 1 || part.x < 0 || part.y < 0 || part.x + part.w > w || part.y + part.h > h)
        return false;
    crt->rows = static_cast<uint16_t *>(std::malloc(sizeof(uint16_t) * static_cast<std::size_t>(part.h)));
    crt->cols = static_cast<uint16_t *>(std::malloc(sizeof(uint16_t) * static_cast<std::size_t>(part.w)));
    if (!crt->rows || !crt->cols) {
        // Either pointer may be null here; free accepts that, so the allocation that succeeded is
        // still released.
        crtfree(crt);
        return false;
    }
    crt->w = part.w;
    crt->h = part.h;
    for (int y = 0; y < part.h; y++)
        crt->rows[y] = crtline(part.y + y, h, SCREENH, CRTGAP, CRTDARK);
    // The last box column of each picture column: the gap of one in as
    // many as a picture column has.
    for (int x = 0; x < part.w; x++) {
        const int i = part.x + x, per = w / SCREENW;
        // At w 960, per is 3 and the gap 85: centres 42, 128, 213 against 171 darken only the
        // third column. Testing per first also avoids dividing by zero below SCREENW.
        crt->cols[x] = per >= CRTLINEMIN ? crtline(i, w, SCREENW, 256 / per, CRTMASK) : 256;
    }
    return true;
}

void crtfree(crttype *crt)
{
    std::free(crt->rows);
    std::free(crt->cols);
    *crt = {};
}

void crtdraw(const crttype *crt, uint8_t *dst, int pitch, int top, int bottom)
{
    for (int y = top; y < bottom; y++) {
        uint8_t *p = dst + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < crt->w; x++, p += 4) {
            const uint32_t f = static_cast<uint32_t>(crt->rows[y]) * crt->cols[x];
            // 256 * 256: neither factor darkens.
            if (f == 65536)
                continue;
            for (int c = 0; c < 4; c++)
                p[c] = static_cast<uint8_t>((p[c] * f + 32768) >> 16);
        }
    }
}
