// spritetest.h - fixtures of the sprite tests.
//
//   newtarget(fill)    a 64000-byte drawing target filled with `fill`, with
//                      GUARD bytes of GUARDVALUE on either side
//   usetarget(t)       points vmem at the first pixel of t
//   guardsintact(t)    no byte outside the 64000 changed
//   at(t, x, y)        pixel (x, y) of t
//   makepic(w, h, f)   a picture of exactly 2 + w*h bytes, pixel (c, r) f(c, r)
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "screen.h"

constexpr int GUARD = 4096;
constexpr uint8_t GUARDVALUE = 0xa5;

inline std::vector<uint8_t> newtarget(uint8_t fill)
{
    std::vector<uint8_t> t(SCREENSIZE + 2 * GUARD, GUARDVALUE);
    std::fill(t.begin() + GUARD, t.end() - GUARD, fill);
    return t;
}

inline void usetarget(std::vector<uint8_t> &t)
{
    vmem = t.data() + GUARD;
}

inline bool guardsintact(const std::vector<uint8_t> &t)
{
    for (int i = 0; i < GUARD; i++)
        if (t[i] != GUARDVALUE || t[t.size() - 1 - i] != GUARDVALUE)
            return false;
    return true;
}

inline uint8_t &at(std::vector<uint8_t> &t, int x, int y)
{
    return t[GUARD + y * SCREENW + x];
}

inline std::vector<uint8_t> makepic(int w, int h, const std::function<uint8_t(int, int)> &f)
{
    std::vector<uint8_t> p(2 + w * h);
    p[0] = static_cast<uint8_t>(w);
    p[1] = static_cast<uint8_t>(h);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            p[2 + r * w + c] = f(c, r);
    return p;
}
