/*
 * Enlarges a picture into a full intermediate image, then samples that image for every output
 * pixel. texel picks two neighbours and a weight per axis, and mix blends each channel across and
 * then down.
 */
#include "scaleref.h"

#include <cmath>

namespace {

struct texeltype {
    long t0, t1, w;
};

// Exact in rationals: t = ((2i + 1) * s - n) / 2n.
texeltype texel(long i, long n, long s)
{
    const long num = (2 * i + 1) * s - n;
    const long den = 2 * n;
    // Before the centre of the first texel both neighbours are texel 0, so the weight has no
    // effect.
    if (num <= 0)
        return {0, 0, 0};
    const long t0 = num / den;
    // For i = 2, n = 640, s = 320, num is 960 and den 1280: t0 is 0 and w is 192. A fraction close
    // to 1 may round to 256, which mix takes as all of b.
    const long w = std::lround(std::floor((num % den) * 256.0 / den + 0.5));
    return {t0, t0 + 1 < s ? t0 + 1 : s - 1, w};
}

uint8_t channel(uint32_t p, int c)
{
    return static_cast<uint8_t>(p >> (8 * c));
}

long mix(long a, long b, long w)
{
    // The weights add up to 256 and 128 rounds to nearest, so two bytes give a result within
    // 0..255.
    return (a * (256 - w) + b * w + 128) / 256;
}

} // namespace

std::vector<uint32_t> scaleref(const uint8_t *pic, const uint32_t pal[256], int k, int w, int h)
{
    const long bw = 320L * k, bh = 200L * k;
    std::vector<uint32_t> big(static_cast<size_t>(bw * bh));
    for (long y = 0; y < bh; y++)
        for (long x = 0; x < bw; x++)
            big[y * bw + x] = pal[pic[(y / k) * 320 + x / k]];

    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (long y = 0; y < h; y++) {
        const texeltype ty = texel(y, h, bh);
        for (long x = 0; x < w; x++) {
            const texeltype tx = texel(x, w, bw);
            const uint32_t p00 = big[ty.t0 * bw + tx.t0], p01 = big[ty.t0 * bw + tx.t1];
            const uint32_t p10 = big[ty.t1 * bw + tx.t0], p11 = big[ty.t1 * bw + tx.t1];
            uint32_t v = 0;
            for (int c = 0; c < 4; c++) {
                const long top = mix(channel(p00, c), channel(p01, c), tx.w);
                const long bottom = mix(channel(p10, c), channel(p11, c), tx.w);
                v |= static_cast<uint32_t>(mix(top, bottom, ty.w)) << (8 * c);
            }
            out[y * w + x] = v;
        }
    }
    return out;
}
