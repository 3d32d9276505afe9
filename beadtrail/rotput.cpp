#include "rotput.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "rotcorners.h"

// Every screen pixel (x, y) of the clamped rectangle is turned back into
// the picture by
//   rotx = ((t*COSINE2 - deltay*SINE2) >> 8) + xoffset
//   roty = ((t*SINE2 + deltay*COSINE2) >> 8) + yoffset,   t = x - centerx,
// and drawn when both land inside the picture. Along a row both sums are
// linear in t, so the pixels that land inside form one run of columns, and
// the ends of the run move from row to row by whole quotients and
// remainders. So each row finds its run with a few additions, and each
// pixel of the run costs two additions and a table look-up, with no test.

namespace {

// floor(n / k) and the remainder, for 0 < k <= 2^31 and |n| < 2^48, as
// all of rotput's are, given inv = 1.0 / k. The product, cut toward zero,
// is off by at most one either way, and the remainder tells which: a
// multiplication is far quicker than a 64-bit integer division.
void floordiv(int64_t n, int64_t k, double inv, int64_t *q, int64_t *r)
{
    int64_t qq = static_cast<int64_t>(static_cast<double>(n) * inv), rr = n - qq * k;
    const bool under = rr < 0;
    qq -= under;
    rr += under ? k : 0;
    const bool over = rr >= k;
    qq += over;
    rr -= over ? k : 0;
    *q = qq;
    *r = rr;
}

// One picture coordinate, floor((t*k + m) / 256) + offset, along the rows.
// With ma = m + 256*offset it lies inside the picture while
// 0 <= t*k + ma <= B = 256*size - 1. For k > 0 that is the columns
// -q <= t <= qB - q - (r > rB), where ma = q*K + r and B = qB*K + rB with
// K = |k| and remainders in 0..K-1; for k < 0 the same holds with B - ma in
// place of ma. From one row to the next ma moves by dm, and q and r with
// it by dq and dr, carrying at K.
struct axistype {
    int64_t k, ma, dm, B;
    int64_t K, q, r, dq, dr, qB, rB;
};

axistype newaxis(int64_t k, int64_t ma, int64_t dm, int64_t size)
{
    axistype ax{k, ma, dm, 256 * size - 1, k < 0 ? -k : k, 0, 0, 0, 0, 0, 0};
    if (k == 0) {
        ax.K = 1;
        return ax;
    }
    const double inv = 1.0 / static_cast<double>(ax.K);
    floordiv(k > 0 ? ma : ax.B - ma, ax.K, inv, &ax.q, &ax.r);
    floordiv(k > 0 ? dm : -dm, ax.K, inv, &ax.dq, &ax.dr);
    floordiv(ax.B, ax.K, inv, &ax.qB, &ax.rB);
    return ax;
}

// Narrows tlo..thi to the current row's columns inside the picture. SLOPED
// says that k is not 0, as it is for all but a few angles and scales.
template <bool SLOPED> inline void narrow(const axistype &ax, int64_t *tlo, int64_t *thi)
{
    if (!SLOPED && ax.k == 0) {
        if (ax.ma < 0 || ax.ma > ax.B)
            *thi = *tlo - 1;
        return;
    }
    *tlo = std::max(*tlo, -ax.q);
    *thi = std::min(*thi, ax.qB - ax.q - (ax.r > ax.rB));
}

// Branch-free: which way the remainder goes is as good as random.
inline void nextrow(axistype &ax)
{
    ax.ma += ax.dm;
    ax.r += ax.dr;
    const bool carry = ax.r >= ax.K;
    ax.q += ax.dq + carry;
    ax.r -= carry ? ax.K : 0;
}

// t*k + ma at the start of a run, which is in 0..256*size-1 (so at most 16
// bits), held in the top 16 bits of a word: its top byte is the picture
// coordinate, and adding k << 48 per pixel keeps it exact along the run.
inline uint64_t startword(const axistype &ax, int64_t t)
{
    return static_cast<uint64_t>(t * ax.k + ax.ma) << 48;
}

inline uint64_t stepword(const axistype &ax)
{
    return static_cast<uint64_t>(ax.k) << 48;
}

// One pixel of mode MODE. The tests of modes 4 and 5 pick a value rather
// than skip a store: transparent pixels come and go along a row too
// irregularly for a branch.
template <int MODE> inline void combine(uint8_t &d, uint8_t c)
{
    if constexpr (MODE == 0)
        d = c;
    else if constexpr (MODE == 1)
        d ^= c;
    else if constexpr (MODE == 2)
        d |= c;
    else if constexpr (MODE == 3)
        d &= c;
    else if constexpr (MODE == 4) {
        const uint8_t old = d;
        d = c ? c : old;
    } else if constexpr (MODE == 5) {
        const uint8_t old = d;
        d = old ? old : c;
    } else
        d = static_cast<uint8_t>(d + c);
}

struct scantype {
    int64_t minx, maxx, miny, maxy, centerx;
    const uint8_t *rows[256];
};

// The run of row i of the rectangle: the pixels from first[i] (an offset
// into vmem), count[i] of them (none when 0 or less), and both coordinate
// words at the first. Room is left for whole groups of four rows.
struct runstype {
    int64_t first[SCREENH + 3], count[SCREENH + 3];
    uint64_t u[SCREENH + 3], v[SCREENH + 3];
};

// The runs of all rows first, with nothing else to keep in registers.
template <bool SLOPED> void findruns(const scantype &s, axistype u, axistype v, runstype *runs)
{
    const int64_t tmin = s.minx - s.centerx, tmax = s.maxx - s.centerx;
    int64_t row = (s.miny << 8) + (s.miny << 6) + s.centerx;
    for (int64_t i = 0; i <= s.maxy - s.miny; i++, row += SCREENW) {
        int64_t tlo = tmin, thi = tmax;
        narrow<SLOPED>(u, &tlo, &thi);
        narrow<SLOPED>(v, &tlo, &thi);
        // A row without a run may have its bounds anywhere; its words are
        // made at tmin, so that no product leaves 64 bits.
        const int64_t t = tlo <= thi ? tlo : tmin;
        runs->first[i] = row + tlo;
        runs->count[i] = thi - tlo + 1;
        runs->u[i] = startword(u, t);
        runs->v[i] = startword(v, t);
        nextrow(u);
        nextrow(v);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define ROTPUT_ROWS4 1

// The same four rows at a time, one row in each 64-bit lane of a vector:
// lane j follows rows j, j + 4, ... with the quotients and remainders of a
// four-row step. Every value is the scalar one, lane by lane.
#define ROWS4FN __attribute__((target("avx2")))

struct lanes4 {
    __m256i k, ma, dm, K, q, r, dq1, dr, qB, rB; // dq1: the quotient's step plus 1
};

ROWS4FN inline __m256i max4(__m256i a, __m256i b)
{
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(b, a));
}

ROWS4FN inline __m256i min4(__m256i a, __m256i b)
{
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b));
}

ROWS4FN inline void store4(int64_t *p, __m256i x)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), x);
}

ROWS4FN inline lanes4 newlanes(axistype ax)
{
    // Four rows move the quotient by 4 dq and the carries of 4 dr.
    const int64_t dr4 = 4 * ax.dr, carries = (dr4 >= ax.K) + (dr4 >= 2 * ax.K) + (dr4 >= 3 * ax.K);
    const axistype ax0 = ax;
    nextrow(ax);
    const axistype ax1 = ax;
    nextrow(ax);
    const axistype ax2 = ax;
    nextrow(ax);
    return {_mm256_set1_epi64x(ax.k),
            _mm256_setr_epi64x(ax0.ma, ax1.ma, ax2.ma, ax.ma),
            _mm256_set1_epi64x(4 * ax.dm),
            _mm256_set1_epi64x(ax.K),
            _mm256_setr_epi64x(ax0.q, ax1.q, ax2.q, ax.q),
            _mm256_setr_epi64x(ax0.r, ax1.r, ax2.r, ax.r),
            _mm256_set1_epi64x(4 * ax.dq + carries + 1),
            _mm256_set1_epi64x(dr4 - carries * ax.K),
            _mm256_set1_epi64x(ax.qB), _mm256_set1_epi64x(ax.rB)};
}

ROWS4FN inline void narrow4(const lanes4 &ax, __m256i *tlo, __m256i *thi)
{
    *tlo = max4(*tlo, _mm256_sub_epi64(_mm256_setzero_si256(), ax.q));
    // The comparison is -1 where r > rB.
    const __m256i hi = _mm256_add_epi64(_mm256_sub_epi64(ax.qB, ax.q), _mm256_cmpgt_epi64(ax.r, ax.rB));
    *thi = min4(*thi, hi);
}

ROWS4FN inline void nextrow4(lanes4 &ax)
{
    ax.ma = _mm256_add_epi64(ax.ma, ax.dm);
    ax.r = _mm256_add_epi64(ax.r, ax.dr);
    const __m256i below = _mm256_cmpgt_epi64(ax.K, ax.r); // -1 where no carry
    ax.q = _mm256_add_epi64(_mm256_add_epi64(ax.q, ax.dq1), below);
    ax.r = _mm256_sub_epi64(ax.r, _mm256_andnot_si256(below, ax.K));
}

// t * k + ma << 48; t and k both fit 32 bits.
ROWS4FN inline __m256i startword4(const lanes4 &ax, __m256i t)
{
    return _mm256_slli_epi64(_mm256_add_epi64(_mm256_mul_epi32(t, ax.k), ax.ma), 48);
}

ROWS4FN void findruns4(const scantype &s, const axistype &u, const axistype &v, runstype *runs)
{
    lanes4 u4 = newlanes(u), v4 = newlanes(v);
    const __m256i tmin = _mm256_set1_epi64x(s.minx - s.centerx), tmax = _mm256_set1_epi64x(s.maxx - s.centerx);
    const int64_t row = (s.miny << 8) + (s.miny << 6) + s.centerx;
    __m256i rows = _mm256_setr_epi64x(row, row + SCREENW, row + 2 * SCREENW, row + 3 * SCREENW);
    const __m256i one = _mm256_set1_epi64x(1), down4 = _mm256_set1_epi64x(4 * SCREENW);
    for (int64_t i = 0; i <= s.maxy - s.miny; i += 4, rows = _mm256_add_epi64(rows, down4)) {
        __m256i tlo = tmin, thi = tmax;
        narrow4(u4, &tlo, &thi);
        narrow4(v4, &tlo, &thi);
        const __m256i t = _mm256_blendv_epi8(tlo, tmin, _mm256_cmpgt_epi64(tlo, thi));
        store4(runs->first + i, _mm256_add_epi64(rows, tlo));
        store4(runs->count + i, _mm256_add_epi64(_mm256_sub_epi64(thi, tlo), one));
        store4(reinterpret_cast<int64_t *>(runs->u) + i, startword4(u4, t));
        store4(reinterpret_cast<int64_t *>(runs->v) + i, startword4(v4, t));
        nextrow4(u4);
        nextrow4(v4);
    }
}

bool hasavx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// The picture pixel that two coordinate words point at.
inline uint8_t texel(const scantype &s, uint64_t u, uint64_t v)
{
    return s.rows[v >> 56][u >> 56];
}

template <int MODE> void scan(const scantype &s, const axistype &u, const axistype &v)
{
    runstype runs;
    if (!u.k || !v.k)
        findruns<false>(s, u, v, &runs);
#ifdef ROTPUT_ROWS4
    else if (hasavx2())
        findruns4(s, u, v, &runs);
#endif
    else
        findruns<true>(s, u, v, &runs);
    const uint64_t du = stepword(u), dv = stepword(v);
    uint8_t *const target = vmem;
    for (int64_t i = 0; i <= s.maxy - s.miny; i++) {
        if (runs.count[i] <= 0)
            continue;
        uint8_t *d = target + runs.first[i];
        uint8_t *const end = d + runs.count[i];
        uint64_t pu = runs.u[i], pv = runs.v[i];
        if (runs.count[i] & 1) {
            combine<MODE>(*d++, texel(s, pu, pv));
            pu += du;
            pv += dv;
        }
        // Two pixels a turn, each with words of its own: fewer steps and
        // additions per pixel.
        uint64_t qu = pu + du, qv = pv + dv;
        for (; d != end; d += 2, pu += 2 * du, pv += 2 * dv, qu += 2 * du, qv += 2 * dv) {
            combine<MODE>(d[0], texel(s, pu, pv));
            combine<MODE>(d[1], texel(s, qu, qv));
        }
    }
}

} // namespace

void rotput(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
            const Picture *pic, WriteMode mode)
{
    int32_t SINE, COSINE, SINE2, COSINE2;
    rotfactors(ang, scale, &SINE, &COSINE, &SINE2, &COSINE2);
    const rotrecttype r = rotrect(centerx, centery, xoffset, yoffset, SINE, COSINE, pic);
    // Wholly off the screen draws nothing: a scan of the nearest edge could
    // still meet the picture, since the back-turn reaches one pixel past
    // the turned corners on the left and top. Past this test each bound
    // needs clamping on one side only.
    if (r.maxx < 0 || r.minx > SCREENW - 1 || r.maxy < 0 || r.miny > SCREENH - 1)
        return;
    if (static_cast<uint8_t>(mode) > 6)
        return;
    const int64_t xsize = pic[0], ysize = pic[1];
    if (xsize == 0 || ysize == 0)
        return;
    scantype s;
    s.minx = std::max<int64_t>(r.minx, 0);
    s.maxx = std::min<int64_t>(r.maxx, SCREENW - 1);
    s.miny = std::max<int64_t>(r.miny, 0);
    s.maxy = std::min<int64_t>(r.maxy, SCREENH - 1);
    s.centerx = centerx;
    for (int64_t row = 0; row < ysize; row++)
        s.rows[row] = pic + 2 + row * xsize;
    const int64_t deltay = s.miny - centery;
    const axistype u = newaxis(COSINE2, 256 * xoffset - deltay * SINE2, -static_cast<int64_t>(SINE2), xsize);
    const axistype v = newaxis(SINE2, 256 * yoffset + deltay * COSINE2, COSINE2, ysize);
    switch (mode) {
    case 0: scan<0>(s, u, v); break;
    case 1: scan<1>(s, u, v); break;
    case 2: scan<2>(s, u, v); break;
    case 3: scan<3>(s, u, v); break;
    case 4: scan<4>(s, u, v); break;
    case 5: scan<5>(s, u, v); break;
    default: scan<6>(s, u, v); break;
    }
}
