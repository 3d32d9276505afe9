#include "cpuscale.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "simd.h"
#if TRAILS_SSE2
#include <emmintrin.h>
#endif

namespace {

// Box pixel i of n over `cells` cells enlarged k times: the enlargement's
// texel under the pixel centre is t = (i + 1/2) * cells * k / n - 1/2,
// filtered between texels floor(t) and floor(t) + 1, clamped at the ends.
taptype tapat(int i, int n, int cells, int k)
{
    const int64_t s = static_cast<int64_t>(cells) * k;
    const int64_t num = (2 * static_cast<int64_t>(i) + 1) * s - n; // t * 2n
    int64_t t0 = 0, frac = 0;
    if (num > 0) {
        t0 = num / (2 * n);
        frac = num % (2 * n);
    }
    const int64_t t1 = t0 + 1 < s ? t0 + 1 : s - 1;
    taptype tap = {static_cast<uint16_t>(t0 / k), static_cast<uint16_t>(t1 / k),
                   static_cast<uint16_t>((frac * 256 + n) / (2 * n))};
    if (tap.w == 256) { // all of the second texel
        tap.a = tap.b;
        tap.w = 0;
    }
    if (tap.a == tap.b)
        tap.w = 0;
    if (tap.w == 0)
        tap.b = tap.a;
    return tap;
}

// Each byte of a and b weighed (256 - w) : w, rounded: two lanes of 16
// bits at a time, where 255 * 256 + 128 still fits.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t v = 256 - w;
    const uint32_t lo = ((a & 0xff00ffu) * v + (b & 0xff00ffu) * w + 0x800080u) >> 8 & 0xff00ffu;
    const uint32_t hi = ((a >> 8 & 0xff00ffu) * v + (b >> 8 & 0xff00ffu) * w + 0x800080u) & 0xff00ff00u;
    return lo | hi;
}

// Picture row r filtered across the box, kept until the other row of its
// parity is needed.
const uint32_t *across(scaletype *sc, const uint8_t *pic, const uint32_t pal[256], int r)
{
    uint32_t *line = sc->lines + static_cast<std::ptrdiff_t>(r & 1) * sc->w;
    if (sc->cached[r & 1] != r) {
        const uint8_t *src = pic + r * SCREENW;
        uint32_t colour[SCREENW];
        for (int c = 0; c < SCREENW; c++)
            colour[c] = pal[src[c]];
        for (int x = 0; x < sc->w; x++) {
            const taptype t = sc->cols[x];
            line[x] = t.w ? blend(colour[t.a], colour[t.b], t.w) : colour[t.a];
        }
        sc->cached[r & 1] = r;
    }
    return line;
}

// Two filtered rows weighed into a box row, byte by byte as blend does.
void downplain(uint8_t *out, const uint8_t *a, const uint8_t *b, std::size_t n, uint16_t w)
{
    const unsigned v = 256u - w;
    for (std::size_t i = 0; i < n; i++)
        out[i] = static_cast<uint8_t>((a[i] * v + b[i] * w + 128) >> 8);
}

// The same, 16 bytes at a time in 16-bit lanes (255 * 256 + 128 fits):
// the bytes of downplain, which does the tail and is compared with it
// through the whole scaler in cpuscale_test.
void down(uint8_t *out, const uint8_t *a, const uint8_t *b, std::size_t n, uint16_t w)
{
    std::size_t i = 0;
#if TRAILS_SSE2
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w)), wb = _mm_set1_epi16(static_cast<short>(w));
    for (; i + 16 <= n; i += 16) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                                       _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)),
                                         half);
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                                       _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)),
                                         half);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    downplain(out + i, a + i, b + i, n - i, w);
}

} // namespace

bool scalemake(scaletype *sc, int k, int w, int h, boxtype part)
{
    *sc = {};
    if (k < 1 || k > 255 || w < 1 || h < 1 || w > 32767 || h > 32767 || part.x < 0 || part.y < 0 || part.w < 1 ||
        part.h < 1 || part.w > w - part.x || part.h > h - part.y)
        return false;
    const std::size_t taps = sizeof(taptype) * (static_cast<std::size_t>(part.w) + part.h);
    const std::size_t lines = sizeof(uint32_t) * 2 * static_cast<std::size_t>(part.w);
    char *block = static_cast<char *>(std::malloc(lines + taps));
    if (!block)
        return false;
    // The lines first: they need the stricter alignment.
    sc->lines = reinterpret_cast<uint32_t *>(block);
    sc->cols = reinterpret_cast<taptype *>(block + lines);
    sc->rows = sc->cols + part.w;
    sc->k = k;
    sc->w = part.w;
    sc->h = part.h;
    for (int x = 0; x < part.w; x++)
        sc->cols[x] = tapat(part.x + x, w, SCREENW, k);
    for (int y = 0; y < part.h; y++)
        sc->rows[y] = tapat(part.y + y, h, SCREENH, k);
    return true;
}

void scalefree(scaletype *sc)
{
    std::free(sc->lines);
    *sc = {};
}

void scalespan(const scaletype *sc, int first, int last, int *top, int *bottom)
{
    int y = 0;
    while (y < sc->h && sc->rows[y].b < first)
        y++;
    *top = y;
    while (y < sc->h && sc->rows[y].a <= last)
        y++;
    *bottom = y;
}

void scaledraw(scaletype *sc, const uint8_t *pic, const uint32_t pal[256], uint8_t *dst, int pitch, int top, int bottom)
{
    sc->cached[0] = sc->cached[1] = -1; // the picture may have changed
    const std::size_t bytes = sizeof(uint32_t) * static_cast<std::size_t>(sc->w);
    for (int y = top; y < bottom; y++) {
        const taptype t = sc->rows[y];
        auto *out = reinterpret_cast<uint32_t *>(dst + static_cast<std::ptrdiff_t>(y) * pitch);
        const uint32_t *a = across(sc, pic, pal, t.a);
        if (t.w == 0) {
            std::memcpy(out, a, bytes);
            continue;
        }
        down(reinterpret_cast<uint8_t *>(out), reinterpret_cast<const uint8_t *>(a),
             reinterpret_cast<const uint8_t *>(across(sc, pic, pal, t.b)), bytes, t.w);
    }
}
