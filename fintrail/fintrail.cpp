#include "fintrail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "draw.h"
#include "platform.h"
#include "screen.h"

namespace {

constexpr int16_t chunksize = 4;

// Toward zero. A vertex past the 16-bit range (only pointer positions far
// off any screen give one) is held at its end rather than wrapped round.
int16_t trunc16(double v)
{
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// The squared link length as a whole number. Only pointer positions far
// off any screen take it past 32 bits; it saturates instead of overflowing.
int32_t squared(double s)
{
    return s < 2147483648.0 ? static_cast<int32_t>(s) : INT32_MAX;
}

// Each fin's last fill, kept so that erasing it next frame, the same
// polygon in colour 0, need not walk its edges again.
polykepttype kept[FINPOINTS];

void drawfin(const float *x, const float *y, int16_t n, uint8_t colour)
{
    int16_t drawx[3], drawy[3];
    finshape(x, y, n, drawx, drawy);
    polygonkeep(drawx, drawy, 3, colour, WRITESET, &kept[n]);
}

// The fin the old points give is the one last drawn.
void erasefin(const float *oldx, const float *oldy, int16_t n)
{
    if (kept[n].ysize)
        polygonagain(&kept[n], 0, WRITESET);
    else
        drawfin(oldx, oldy, n, 0);
}

void step(float *x, float *y, float *oldx, float *oldy)
{
    if (mousex() == x[0] && mousey() == y[0])
        return;
    std::copy(x, x + FINPOINTS, oldx);
    std::copy(y, y + FINPOINTS, oldy);
    x[0] = mousex();
    y[0] = mousey();
    finfollow(x, y);
    for (int16_t n = 1; n < FINPOINTS; n++) {
        erasefin(oldx, oldy, n);
        drawfin(x, y, n, static_cast<uint8_t>(n + 31));
    }
}

} // namespace

void finplace(float *x, float *y, int16_t a, int16_t b)
{
    const double root = std::sqrt(static_cast<double>(chunksize * chunksize / 2));
    for (int16_t n = 0; n < FINPOINTS; n++) {
        x[n] = static_cast<float>(n * root + a);
        y[n] = static_cast<float>(n * root + b);
    }
}

void finfollow(float *x, float *y)
{
    for (int16_t n = 1; n < FINPOINTS; n++) {
        const double dx = static_cast<double>(x[n]) - x[n - 1];
        const double dy = static_cast<double>(y[n]) - y[n - 1];
        const int32_t k = squared(dx * dx + dy * dy);
        const float dist = static_cast<float>(std::sqrt(static_cast<double>(k)));
        if (dist == 0)
            continue;
        const float slope = static_cast<float>(chunksize / static_cast<double>(dist));
        x[n] = static_cast<float>(x[n - 1] - static_cast<double>(slope) * (static_cast<double>(x[n - 1]) - x[n]));
        y[n] = static_cast<float>(y[n - 1] - static_cast<double>(slope) * (static_cast<double>(y[n - 1]) - y[n]));
    }
}

void finshape(const float *x, const float *y, int16_t n, int16_t *fx, int16_t *fy)
{
    const double px = x[n], py = y[n], qx = x[n - 1], qy = y[n - 1];
    fx[0] = trunc16(px + (qy - py) / 2.0);
    fy[0] = trunc16(py - (qx - px) / 2.0);
    fx[1] = trunc16(px - (qy - py) / 2.0);
    fy[1] = trunc16(py + (qx - px) / 2.0);
    fx[2] = trunc16(px + (px - qx) * 8.0);
    fy[2] = trunc16(py + (py - qy) * 8.0);
}

int fintrailreads(int16_t px, int16_t py, int16_t x, int16_t y)
{
    // The button test, then step's: mousex, mousey only when the column is
    // the head's, and both afresh when the pointer moved.
    if (x != px)
        return 4;
    return y != py ? 5 : 3;
}

int fintrailmain()
{
    const std::size_t bytes = FINPOINTS * sizeof(float);
    auto *x = static_cast<float *>(dos_alloc(bytes));
    auto *y = static_cast<float *>(dos_alloc(bytes));
    auto *oldx = static_cast<float *>(dos_alloc(bytes));
    auto *oldy = static_cast<float *>(dos_alloc(bytes));
    if (x && y && oldx && oldy) {
        const uint8_t smode = csmode();
        initscrn(GRAPHICSMODE);
        initmouse();
        const int16_t a = mousex();
        const int16_t b = mousey();
        finplace(x, y, a, b);
        for (int16_t n = 1; n < FINPOINTS; n++)
            drawfin(x, y, n, static_cast<uint8_t>(n + 31));
        while (buttonpressed())
            ;
        while (!buttonpressed())
            step(x, y, oldx, oldy);
        initscrn(static_cast<int8_t>(smode));
        while (buttonpressed())
            ;
    }
    dos_free(x);
    dos_free(y);
    dos_free(oldx);
    dos_free(oldy);
    return 0;
}
