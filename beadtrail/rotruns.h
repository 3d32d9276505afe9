// rotruns.h - where the rows of the screen meet a turned picture.
//
// rotput turns every screen pixel (x, y) back into the picture by
//   rotx = ((t*COSINE2 - deltay*SINE2) >> 8) + xoffset
//   roty = ((t*SINE2 + deltay*COSINE2) >> 8) + yoffset,   t = x - centerx.
// Along a row both sums are linear in t, so the pixels that land inside the
// picture form one run of columns, and the ends of the run move from row to
// row by whole quotients and remainders: no division per row.
//
//   axistype        one picture coordinate, floor((t*k + m) / 256) + offset,
//                   along the rows. With ma = m + 256*offset it lies inside
//                   the picture while 0 <= t*k + ma <= B = 256*size - 1. For
//                   k > 0 those are the columns -q <= t <= qB - q - (r > rB),
//                   where ma = q*K + r and B = qB*K + rB with K = |k| and
//                   remainders in 0..K-1; for k < 0 the same holds with
//                   B - ma in place of ma; for k = 0 every column or none.
//                   From one row to the next ma moves by dm, and q and r
//                   with it by dq and dr, carrying at K.
//   newaxis(k, ma, dm, size)
//                   the axis at the first row; k and dm within int32, ma
//                   below 2^47 in size, size 1..255
//   nextrow(ax)     the axis one row down
//   startword(ax, t), stepword(ax)
//                   t*k + ma, which inside the picture is 0..B (16 bits), in
//                   the top 16 bits of a word, and k there: adding stepword
//                   per pixel keeps the word exact along a run, and its top
//                   byte is the picture coordinate
//   scanareatype    the rows miny..maxy and columns minx..maxx to scan (on
//                   the screen), and the column the pivot lands on
//   runstype        the run of row i of the area: the pixels from first[i]
//                   (an offset into the drawing target), count[i] of them
//                   (none when 0 or less), both words at the first
//   findruns(w, u, v, runs)
//                   the runs of every row of the area; four rows at a time
//                   where the processor has 256-bit integer vectors
//   findruns1(w, u, v, runs)
//                   the same, a row at a time: the general version
// Plain twins: findruns1 for findruns, and for both the turn itself, pixel
// by pixel; tied by tests/beadtrail/rotruns_test.cpp (fourrowsatatime-
// asonebyone, runsholdexactlythecolumnsinside), and through rotput by its
// own (rotput.h).
#pragma once
#include <cstdint>

#include "screen.h"

struct axistype {
    int64_t k, ma, dm, B;
    int64_t K, q, r, dq, dr, qB, rB;
};

struct scanareatype {
    int64_t minx, maxx, miny, maxy, centerx;
};

// Room is left for a last group of four rows.
struct runstype {
    int64_t first[SCREENH + 3], count[SCREENH + 3];
    uint64_t u[SCREENH + 3], v[SCREENH + 3];
};

axistype newaxis(int64_t k, int64_t ma, int64_t dm, int64_t size);
void findruns(const scanareatype &w, const axistype &u, const axistype &v, runstype *runs);
void findruns1(const scanareatype &w, const axistype &u, const axistype &v, runstype *runs);

// Branch-free: which way the remainder goes is as good as random.
inline void nextrow(axistype &ax)
{
    ax.ma += ax.dm;
    ax.r += ax.dr;
    const bool carry = ax.r >= ax.K;
    ax.q += ax.dq + carry;
    ax.r -= carry ? ax.K : 0;
}

inline uint64_t startword(const axistype &ax, int64_t t)
{
    return static_cast<uint64_t>(t * ax.k + ax.ma) << 48;
}

inline uint64_t stepword(const axistype &ax)
{
    return static_cast<uint64_t>(ax.k) << 48;
}
