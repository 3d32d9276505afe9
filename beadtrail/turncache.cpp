#include "turncache.h"

#include <algorithm>
#include <cstring>

#include "platform.h"
#include "rotput.h"

#include "simd.h"
#if TRAILS_SSE2
#include <emmintrin.h>
#endif

namespace {

#if TRAILS_SSE2
// Picture bytes keyed onto the screen's: the screen's byte stays where the
// picture has colour 0.
inline __m128i keyed(__m128i c, __m128i d)
{
    return _mm_or_si128(c, _mm_and_si128(d, _mm_cmpeq_epi8(c, _mm_setzero_si128())));
}

inline __m128i load16(const uint8_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline __m128i load8(const uint8_t *p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}

inline __m128i load4(const uint8_t *p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline void store16(uint8_t *p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

inline void store8(uint8_t *p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v);
}

inline void store4(uint8_t *p, __m128i v)
{
    const int32_t k = _mm_cvtsi128_si32(v);
    std::memcpy(p, &k, 4);
}
#endif

// n bytes of an image row keyed onto the screen. n is the same for every
// row of an image, so the choice below is well predicted: 16-byte moves
// and a last one that overlaps the one before, or two overlapping 8- or
// 4-byte moves. The last move's screen bytes are read before anything is
// written: the overlap is keyed from the same bytes twice, with the same
// result, and no read waits on a write it half overlaps.
inline void keyedrun(uint8_t *d, const uint8_t *s, int n)
{
#if TRAILS_SSE2
    if (n >= 16) {
        const __m128i last = keyed(load16(s + n - 16), load16(d + n - 16));
        for (int i = 0; i < n - 16; i += 16)
            store16(d + i, keyed(load16(s + i), load16(d + i)));
        store16(d + n - 16, last);
        return;
    }
    if (n >= 8) {
        const __m128i first = keyed(load8(s), load8(d)), last = keyed(load8(s + n - 8), load8(d + n - 8));
        store8(d, first);
        store8(d + n - 8, last);
        return;
    }
    if (n >= 4) {
        const __m128i first = keyed(load4(s), load4(d)), last = keyed(load4(s + n - 4), load4(d + n - 4));
        store4(d, first);
        store4(d + n - 4, last);
        return;
    }
#endif
    // Four bytes at a time: a byte's top bit, after adding 7Fh to its low
    // seven bits and or-ing in its own, is set exactly when it is not 0;
    // times FFh that marks the bytes the picture keeps.
    // Words wholly transparent or wholly drawn, most of an image, skip
    // the mixing.
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t c, o;
        std::memcpy(&c, s + i, 4);
        if (c == 0)
            continue;
        const uint32_t keep = (((((c & 0x7f7f7f7fu) + 0x7f7f7f7fu) | c) & 0x80808080u) >> 7) * 0xffu;
        if (keep != 0xffffffffu) {
            std::memcpy(&o, d + i, 4);
            c = (c & keep) | (o & ~keep);
        }
        std::memcpy(d + i, &c, 4);
    }
    for (; i < n; i++)
        d[i] = s[i] ? s[i] : d[i];
}

void dropall(turncachetype *cache)
{
    for (long i = 0; cache->images && i < static_cast<long>(TURNSLOTS); i++)
        cache->images[i].full = false;
}

void freeimages(turncachetype *cache)
{
    for (long i = 0; cache->images && i < static_cast<long>(TURNSLOTS); i++)
        dos_free(cache->images[i].pixels);
    dos_free(cache->images);
    cache->images = nullptr;
    cache->bytes = 0;
}

bool samekey(const turnimagetype &m, const turnkeytype &k)
{
    return m.full && m.SINE == k.SINE && m.COSINE == k.COSINE && m.SINE2 == k.SINE2 && m.COSINE2 == k.COSINE2;
}

uint32_t slotof(const turnkeytype &k)
{
    uint32_t h = static_cast<uint32_t>(k.SINE) * 0x9E3779B1u + static_cast<uint32_t>(k.COSINE) * 0x85EBCA77u +
                 static_cast<uint32_t>(k.SINE2) * 0xC2B2AE3Du + static_cast<uint32_t>(k.COSINE2);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return h % TURNSLOTS;
}

// The box of an image's non-zero pixels, in its rows and columns: empty
// when right < left.
struct boxtype {
    int left, right, top, bottom;
};

// Quotients rounded down and up, for a divisor above 0.
template <typename T> T floordiv(T n, T d)
{
    return n / d - (n % d != 0 && n < 0);
}

template <typename T> T ceildiv(T n, T d)
{
    return -floordiv(-n, d);
}

// Narrows columns a..b of a row to those i where lo <= s + i * step <= hi:
// a sum that moves steadily along the row stays within bounds over one run.
template <typename T> inline void within(T s, T step, T lo, T hi, T *a, T *b)
{
    if (step > 0) {
        *a = std::max(*a, ceildiv(lo - s, step));
        *b = std::min(*b, floordiv(hi - s, step));
    } else if (step < 0) {
        *a = std::max(*a, ceildiv(s - hi, -step));
        *b = std::min(*b, floordiv(s - lo, -step));
    } else if (s < lo || s > hi) {
        *b = *a - 1;
    }
}

// The turned picture as rotput's rule makes it, with the pivot landing on
// (0, 0): rows r.miny..r.maxy, columns r.minx..r.maxx, 0 where no picture
// pixel lands; the sums in T, stepped along each row (the same sums as
// worked out afresh); and the box of the pixels that are not 0. A picture
// coordinate, (sum >> 8) + offset, lies inside exactly while its sum does
// within 256 * -offset .. 256 * (size - offset) - 1, so each row looks up
// only the run of columns where both do.
template <typename T>
boxtype turnpixelsin(const turncachetype *cache, const turnimagetype &m, const rotrecttype &r, uint8_t *out)
{
    const Picture *pic = cache->pic;
    const T xsize = pic[0], ysize = pic[1], SINE2 = m.SINE2, COSINE2 = m.COSINE2;
    const T xoff = cache->xoffset, yoff = cache->yoffset;
    // The picture's rows, so that a pixel is found without a product.
    const uint8_t *rows[256];
    for (T row = 0; row < ysize; row++)
        rows[row] = pic + 2 + row * xsize;
    const int w = static_cast<int>(r.maxx - r.minx + 1), h = static_cast<int>(r.maxy - r.miny + 1);
    boxtype box = {w, -1, h, -1};
    for (int j = 0; j < h; j++, out += w) {
        const T y = static_cast<T>(r.miny + j), x0 = static_cast<T>(r.minx);
        T sx = x0 * COSINE2 - y * SINE2, sy = x0 * SINE2 + y * COSINE2;
        T a = 0, b = w - 1;
        const T xlo = -256 * xoff, xhi = 256 * (xsize - xoff) - 1, ylo = -256 * yoff, yhi = 256 * (ysize - yoff) - 1;
        if constexpr (sizeof(T) <= 4) {
            within<T>(sx, COSINE2, xlo, xhi, &a, &b);
            within<T>(sy, SINE2, ylo, yhi, &a, &b);
        } else {
            // No 64-bit division (the DOS runtime has none): the run's ends
            // are looked for column by column.
            const auto inside = [&](T i) {
                const T u = sx + i * COSINE2, v = sy + i * SINE2;
                return u >= xlo && u <= xhi && v >= ylo && v <= yhi;
            };
            while (a <= b && !inside(a))
                a++;
            while (b >= a && !inside(b))
                b--;
        }
        std::memset(out, 0, static_cast<std::size_t>(w));
        // Adding 256 * offset first gives the same coordinates (a whole
        // multiple of 256 passes the shift unchanged), one addition fewer.
        sx += a * COSINE2 + 256 * xoff, sy += a * SINE2 + 256 * yoff;
        for (T i = a; i <= b; i++, sx += COSINE2, sy += SINE2)
            out[i] = rows[sy >> 8][sx >> 8];
        // The row's first and last pixels that are not 0, looked for
        // afterwards: few of the run's ends are 0.
        int first = static_cast<int>(a), last = static_cast<int>(b);
        while (first <= last && !out[first])
            first++;
        while (last >= first && !out[last])
            last--;
        if (first <= last)
            box = {std::min(box.left, first), std::max(box.right, last), std::min(box.top, j), j};
    }
    return box;
}

// With the rectangle within 16 bits (makeimage's test) and factors below
// 2^14, as every factor of scales near 1 is, no sum reaches 2^31: 32-bit
// sums, which a 16-bit processor's build makes far more cheaply, are
// exact. Other factors take 64 bits.
boxtype turnpixels(const turncachetype *cache, const turnimagetype &m, const rotrecttype &r, uint8_t *out)
{
    constexpr int32_t SMALL = 1 << 14;
    if (m.SINE2 > -SMALL && m.SINE2 < SMALL && m.COSINE2 > -SMALL && m.COSINE2 < SMALL)
        return turnpixelsin<int32_t>(cache, m, r, out);
    return turnpixelsin<int64_t>(cache, m, r, out);
}

// Gives image m room for `need` bytes (more than it has): new memory while
// the budget and the heap allow, else the room of another image, taken
// over whole when it is large enough and freed otherwise. Images are given up in the
// order of a hand going round the slots, which passes over an image once
// if it was drawn since the hand last came by. False when nothing can make
// the room.
bool takeroom(turncachetype *cache, turnimagetype *m, long need)
{
    for (long looked = 0; looked <= 2L * TURNSLOTS; looked++) {
        // Memory refused is as a spent budget: the room comes from others.
        auto *p = cache->bytes + need - m->room <= TURNBUDGET
                      ? static_cast<uint8_t *>(dos_alloc(static_cast<std::size_t>(need)))
                      : nullptr;
        if (p) {
            dos_free(m->pixels);
            cache->bytes += need - m->room;
            m->pixels = p;
            m->room = static_cast<uint16_t>(need);
            return true;
        }
        turnimagetype &slot = cache->images[cache->hand];
        cache->hand = (cache->hand + 1) % TURNSLOTS;
        if (&slot == m || slot.room == 0)
            continue;
        if (slot.used) {
            slot.used = false;
            continue;
        }
        if (slot.room >= need) {
            dos_free(m->pixels);
            cache->bytes -= m->room;
            m->pixels = slot.pixels;
            m->room = slot.room;
        } else {
            dos_free(slot.pixels);
            cache->bytes -= slot.room;
        }
        slot = turnimagetype{};
        if (m->room >= need)
            return true;
    }
    return false;
}

// Makes image m for its key, cut to the box of its non-zero pixels; false
// when it is too large or the memory is refused.
bool makeimage(turncachetype *cache, turnimagetype *m)
{
    const rotrecttype r = rotrect(0, 0, cache->xoffset, cache->yoffset, m->SINE, m->COSINE, cache->pic);
    const int64_t w = r.maxx - r.minx + 1, h = r.maxy - r.miny + 1;
    if (w > TURNAREA || h > TURNAREA || w * h > TURNAREA || r.minx < INT16_MIN || r.miny < INT16_MIN ||
        r.maxx > INT16_MAX || r.maxy > INT16_MAX)
        return false;
    uint8_t whole[TURNAREA];
    const boxtype box = turnpixels(cache, *m, r, whole);
    const int bw = std::max(box.right - box.left + 1, 0), bh = std::max(box.bottom - box.top + 1, 0);
    if (bw * bh > m->room && !takeroom(cache, m, bw * bh))
        return false;
    for (int y = 0; y < bh; y++)
        std::memcpy(m->pixels + y * bw, whole + (box.top + y) * static_cast<int>(w) + box.left,
                    static_cast<std::size_t>(bw));
    m->minx = static_cast<int16_t>(r.minx), m->maxx = static_cast<int16_t>(r.maxx);
    m->miny = static_cast<int16_t>(r.miny), m->maxy = static_cast<int16_t>(r.maxy);
    m->left = static_cast<int16_t>(r.minx + box.left), m->top = static_cast<int16_t>(r.miny + box.top);
    m->width = static_cast<int16_t>(bw), m->height = static_cast<int16_t>(bh);
    m->full = true;
    return true;
}

// The image for these factors, made if need be, or null. It is looked
// for in TURNPROBES slots from the one its factors pick; a new one takes
// the first free slot there, or else the slot its factors pick.
turnimagetype *findimage(turncachetype *cache, const turnkeytype &k)
{
    const uint32_t first = slotof(k);
    turnimagetype *m = nullptr;
    for (uint32_t i = 0; i < TURNPROBES; i++) {
        turnimagetype &slot = cache->images[(first + i) % TURNSLOTS];
        if (samekey(slot, k)) {
            slot.used = true;
            return &slot;
        }
        if (!slot.full) {
            m = &slot;
            break;
        }
    }
    if (!m)
        m = &cache->images[first];
    m->full = false;
    m->SINE = k.SINE, m->COSINE = k.COSINE, m->SINE2 = k.SINE2, m->COSINE2 = k.COSINE2;
    return makeimage(cache, m) ? m : nullptr;
}

// Asks for the memory at p, n bytes, to be brought into the cache ahead of
// its use.
void fetchahead(const void *p, long n)
{
#if defined(__GNUC__)
    for (long i = 0; i < n; i += 64)
        __builtin_prefetch(static_cast<const uint8_t *>(p) + i);
#else
    (void)p, (void)n;
#endif
}

void drawimage(const turnimagetype &m, int64_t centerx, int64_t centery)
{
    const int64_t x0 = centerx + m.left, y0 = centery + m.top;
    const int64_t xlo = std::max<int64_t>(x0, 0), xhi = std::min<int64_t>(x0 + m.width - 1, SCREENW - 1);
    const int64_t ylo = std::max<int64_t>(y0, 0), yhi = std::min<int64_t>(y0 + m.height - 1, SCREENH - 1);
    if (xlo > xhi || ylo > yhi)
        return;
    // Past the clipping every number is the screen's or the box's.
    const int n = static_cast<int>(xhi - xlo + 1), rows = static_cast<int>(yhi - ylo + 1);
    const uint8_t *s = m.pixels + static_cast<int>(ylo - y0) * m.width + static_cast<int>(xlo - x0);
    uint8_t *d = vmem + static_cast<int>(ylo) * SCREENW + static_cast<int>(xlo);
    for (int y = 0; y < rows; y++, s += m.width, d += SCREENW)
        keyedrun(d, s, n);
}

} // namespace

bool turnprepare(turncachetype *cache, const Picture *pic, int16_t xoffset, int16_t yoffset)
{
    const long size = picbytes(pic);
    if (cache->pic && picbytes(cache->pic) == size &&
        std::memcmp(cache->pic, pic, static_cast<std::size_t>(size)) == 0 && cache->xoffset == xoffset &&
        cache->yoffset == yoffset)
        return true;
    dropall(cache);
    if (!cache->pic || picbytes(cache->pic) != size) {
        dos_free(cache->pic);
        cache->pic = static_cast<Picture *>(dos_alloc(static_cast<std::size_t>(size)));
        if (!cache->pic)
            return false;
    }
    std::memcpy(cache->pic, pic, static_cast<std::size_t>(size));
    cache->xoffset = xoffset;
    cache->yoffset = yoffset;
    // Without the table every image is drawn by rotput.
    if (!cache->images) {
        cache->images = static_cast<turnimagetype *>(dos_alloc(static_cast<long>(TURNSLOTS) * sizeof(turnimagetype)));
        for (long i = 0; cache->images && i < static_cast<long>(TURNSLOTS); i++)
            cache->images[i] = turnimagetype{};
    }
    return true;
}

turnkeytype turnkey(const turncachetype *cache, float ang, float scale)
{
    turnkeytype k{ang, scale, 0, 0, 0, 0, nullptr};
    rotfactors(ang, scale, &k.SINE, &k.COSINE, &k.SINE2, &k.COSINE2);
    if (cache->images)
        fetchahead(cache->images + slotof(k), 2 * static_cast<long>(sizeof(turnimagetype)));
    return k;
}

void turnfind(turncachetype *cache, turnkeytype *key, WriteMode mode)
{
    key->image = mode == WRITEKEYED && cache->images ? findimage(cache, *key) : nullptr;
    if (key->image)
        fetchahead(key->image->pixels, static_cast<long>(key->image->width) * key->image->height);
}

rotrecttype turndraw(turncachetype *cache, int16_t centerx, int16_t centery, const turnkeytype &key, WriteMode mode)
{
    // The image found may have been given up for another since.
    const turnimagetype *m = key.image;
    if (!m || !samekey(*m, key) || mode != WRITEKEYED) {
        rotput(centerx, centery, cache->xoffset, cache->yoffset, key.ang, key.scale, cache->pic, mode);
        return rotrect(centerx, centery, cache->xoffset, cache->yoffset, key.SINE, key.COSINE, cache->pic);
    }
    drawimage(*m, centerx, centery);
    return {m->minx + centerx, m->miny + centery, m->maxx + centerx, m->maxy + centery};
}

rotrecttype turnput(turncachetype *cache, int16_t centerx, int16_t centery, float ang, float scale, WriteMode mode)
{
    turnkeytype key = turnkey(cache, ang, scale);
    turnfind(cache, &key, mode);
    return turndraw(cache, centerx, centery, key, mode);
}

void turnfree(turncachetype *cache)
{
    freeimages(cache);
    dos_free(cache->pic);
    *cache = turncachetype{};
}
