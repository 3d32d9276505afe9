#include "erase.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "screen.h"

// 1 in the DOS build (16-bit code on a 386), where refill moves its rows
// with string moves.
#ifndef TRAILS_STRINGMOVES
#define TRAILS_STRINGMOVES 0
#endif

namespace {

int16_t clampto(int16_t v, int16_t hi)
{
    return std::clamp<int16_t>(v, 0, hi);
}

// Corners in order and on the screen.
inline void onscreen(int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2)
{
    if (*x1 > *x2)
        std::swap(*x1, *x2);
    if (*y1 > *y2)
        std::swap(*y1, *y2);
    *x1 = clampto(*x1, SCREENW - 1);
    *x2 = clampto(*x2, SCREENW - 1);
    *y1 = clampto(*y1, SCREENH - 1);
    *y2 = clampto(*y2, SCREENH - 1);
}

// A remainder in 0..size-1 also for negative n, so negative offsets keep
// the tiling going and read only inside the picture.
int tilemod(int n, int size)
{
    const int r = n % size;
    return r < 0 ? r + size : r;
}

// n bytes, as the few fixed-size moves that cover them (overlapping where
// n is not a multiple): cheaper than a library call for a sprite's rows.
inline void copyrun(uint8_t *d, const uint8_t *s, int n)
{
    if (n >= 16) {
        for (; n > 16; n -= 16, d += 16, s += 16)
            std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else {
        for (int i = 0; i < n; i++)
            d[i] = s[i];
    }
}

} // namespace

void erase(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xoffset, int16_t yoffset, const Picture *pic)
{
    const int xpicsize = pic[0], ypicsize = pic[1];
    if (xpicsize == 0 || ypicsize == 0)
        return;
    onscreen(&x1, &y1, &x2, &y2);
    // Each row is the tile row repeated: one copy up to the tile's right
    // edge, then whole tile widths, then the rest; the tile row and the
    // first tile column are found once, not per pixel.
    const int width = x2 - x1 + 1, cx = tilemod(x1 + xoffset, xpicsize);
    int cy = tilemod(y1 + yoffset, ypicsize);
    for (int y = y1; y <= y2; y++) {
        const uint8_t *const tilerow = pic + 2 + cy * xpicsize;
        uint8_t *row = vmem + (y << 8) + (y << 6) + x1;
        int left = width, n = std::min(width, xpicsize - cx);
        copyrun(row, tilerow + cx, n);
        for (row += n, left -= n; left > 0; row += n, left -= n) {
            n = std::min(left, xpicsize);
            copyrun(row, tilerow, n);
        }
        cy = cy + 1 == ypicsize ? 0 : cy + 1;
    }
}

void refill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t *from)
{
    onscreen(&x1, &y1, &x2, &y2);
    const int width = x2 - x1 + 1;
    const long first = (y1 << 8) + (y1 << 6) + x1;
    uint8_t *row = vmem + first;
    from += first;
#if TRAILS_STRINGMOVES
    // Double-word string moves, the row's last bytes one by one: in 16-bit
    // code a step of rep movsd is cheaper than a load and a store.
    const uint32_t words = static_cast<uint32_t>(width) >> 2, bytes = static_cast<uint32_t>(width) & 3,
                   skip = static_cast<uint32_t>(SCREENW - width);
    uint32_t rows = static_cast<uint32_t>(y2 - y1 + 1);
    asm volatile("1:\n\t"
                 "movl %[words], %%ecx\n\t"
                 "rep movsl (%%esi), %%es:(%%edi)\n\t"
                 "movl %[bytes], %%ecx\n\t"
                 "rep movsb (%%esi), %%es:(%%edi)\n\t"
                 "addl %[skip], %%esi\n\t"
                 "addl %[skip], %%edi\n\t"
                 "decl %[rows]\n\t"
                 "jnz 1b"
                 : "+D"(row), "+S"(from), [rows] "+rm"(rows)
                 : [words] "rm"(words), [bytes] "rm"(bytes), [skip] "rm"(skip)
                 : "ecx", "cc", "memory");
#else
    for (int y = y1; y <= y2; y++, row += SCREENW, from += SCREENW)
        copyrun(row, from, width);
#endif
}
