#include "rotruns.h"

#include <algorithm>

#include "simd.h"

#if TRAILS_AVX2
#include <immintrin.h>
#define ROWS4 1
#endif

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

// Narrows tlo..thi to the current row's columns inside the picture. FLAT
// says that k is 0, as it is for few angles and scales.
template <bool FLAT> inline void narrow(const axistype &ax, int64_t *tlo, int64_t *thi)
{
    if (FLAT) {
        if (ax.ma < 0 || ax.ma > ax.B)
            *thi = *tlo - 1;
        return;
    }
    *tlo = std::max(*tlo, -ax.q);
    *thi = std::min(*thi, ax.qB - ax.q - (ax.r > ax.rB));
}

using findfn = void (*)(const scanareatype &w, const axistype &u, const axistype &v, runstype *runs);

// Which of the four versions: whether each axis is flat.
int flatness(const axistype &u, const axistype &v)
{
    return (u.k == 0) * 2 + (v.k == 0);
}

template <bool UFLAT, bool VFLAT>
void rowbyrow(const scanareatype &w, const axistype &ufirst, const axistype &vfirst, runstype *runs)
{
    axistype u = ufirst, v = vfirst;
    const int64_t tmin = w.minx - w.centerx, tmax = w.maxx - w.centerx;
    int64_t row = (w.miny << 8) + (w.miny << 6) + w.centerx;
    for (int64_t i = 0; i <= w.maxy - w.miny; i++, row += SCREENW) {
        int64_t tlo = tmin, thi = tmax;
        narrow<UFLAT>(u, &tlo, &thi);
        narrow<VFLAT>(v, &tlo, &thi);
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

const findfn rowbyrows[4] = {rowbyrow<false, false>, rowbyrow<false, true>, rowbyrow<true, false>,
                             rowbyrow<true, true>};

#ifdef ROWS4
// Four rows at a time, one row in each 64-bit lane of a vector: lane j
// follows rows j, j + 4, ... with the quotients and remainders of a
// four-row step. Every value is the scalar one, lane by lane.
#define ROWS4FN __attribute__((target("avx2")))

struct lanes4 {
    __m256i k, ma, dm, B, K, q, r, dq1, dr, qB, rB; // dq1: the quotient's step plus 1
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
            _mm256_set1_epi64x(ax.B),
            _mm256_set1_epi64x(ax.K),
            _mm256_setr_epi64x(ax0.q, ax1.q, ax2.q, ax.q),
            _mm256_setr_epi64x(ax0.r, ax1.r, ax2.r, ax.r),
            _mm256_set1_epi64x(4 * ax.dq + carries + 1),
            _mm256_set1_epi64x(dr4 - carries * ax.K),
            _mm256_set1_epi64x(ax.qB),
            _mm256_set1_epi64x(ax.rB)};
}

template <bool FLAT> ROWS4FN inline void narrow4(const lanes4 &ax, __m256i *tlo, __m256i *thi)
{
    if (FLAT) {
        const __m256i out =
            _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), ax.ma), _mm256_cmpgt_epi64(ax.ma, ax.B));
        *thi = _mm256_blendv_epi8(*thi, _mm256_sub_epi64(*tlo, _mm256_set1_epi64x(1)), out);
        return;
    }
    *tlo = max4(*tlo, _mm256_sub_epi64(_mm256_setzero_si256(), ax.q));
    // The comparison is -1 where r > rB.
    *thi = min4(*thi, _mm256_add_epi64(_mm256_sub_epi64(ax.qB, ax.q), _mm256_cmpgt_epi64(ax.r, ax.rB)));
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

template <bool UFLAT, bool VFLAT>
ROWS4FN void fourbyfour(const scanareatype &w, const axistype &u, const axistype &v, runstype *runs)
{
    lanes4 u4 = newlanes(u), v4 = newlanes(v);
    const __m256i tmin = _mm256_set1_epi64x(w.minx - w.centerx), tmax = _mm256_set1_epi64x(w.maxx - w.centerx);
    const int64_t row = (w.miny << 8) + (w.miny << 6) + w.centerx;
    __m256i rows = _mm256_setr_epi64x(row, row + SCREENW, row + 2 * SCREENW, row + 3 * SCREENW);
    const __m256i one = _mm256_set1_epi64x(1), down4 = _mm256_set1_epi64x(4 * SCREENW);
    for (int64_t i = 0; i <= w.maxy - w.miny; i += 4, rows = _mm256_add_epi64(rows, down4)) {
        __m256i tlo = tmin, thi = tmax;
        narrow4<UFLAT>(u4, &tlo, &thi);
        narrow4<VFLAT>(v4, &tlo, &thi);
        const __m256i t = _mm256_blendv_epi8(tlo, tmin, _mm256_cmpgt_epi64(tlo, thi));
        store4(runs->first + i, _mm256_add_epi64(rows, tlo));
        store4(runs->count + i, _mm256_add_epi64(_mm256_sub_epi64(thi, tlo), one));
        store4(reinterpret_cast<int64_t *>(runs->u) + i, startword4(u4, t));
        store4(reinterpret_cast<int64_t *>(runs->v) + i, startword4(v4, t));
        nextrow4(u4);
        nextrow4(v4);
    }
}

const findfn fourbyfours[4] = {fourbyfour<false, false>, fourbyfour<false, true>, fourbyfour<true, false>,
                               fourbyfour<true, true>};

bool hasvectors()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace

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

void findruns1(const scanareatype &w, const axistype &u, const axistype &v, runstype *runs)
{
    rowbyrows[flatness(u, v)](w, u, v, runs);
}

void findruns(const scanareatype &w, const axistype &u, const axistype &v, runstype *runs)
{
#ifdef ROWS4
    if (hasvectors()) {
        fourbyfours[flatness(u, v)](w, u, v, runs);
        return;
    }
#endif
    findruns1(w, u, v, runs);
}
