// fintrail.h - the polygon chain: 31 fins trailing the mouse.
//
// fintrailmain() is the whole program: allocate the chain, switch to mode
// 13h, draw the chain at the pointer, follow the pointer until a button is
// pressed, restore the previous mode, wait for the release, free the chain.
// If any of its four blocks cannot be had it frees the others and returns
// without touching the screen. The exit status is always 0.
// fintrailreads(px, py, x, y) is the status reads one frame makes when the
// pointer moves from (px, py) to (x, y), for the programs' table.
//
// The chain's rules, which the program draws and moves by and the tests,
// soak and benchmarks follow it with:
//   FINPOINTS                 the points of the chain (links 1 to 31)
//   finplace(x, y, a, b)      the start: point n at (a, b) + n * (2.83, 2.83),
//                             a diagonal with links 4 pixels long
//   finfollow(x, y)           points 1 to 31, in order, each moved along the
//                             line to the already moved point ahead to 4 /
//                             sqrt(k) of its distance, k the squared distance
//                             truncated (and saturated) to 32 bits; a point
//                             with k = 0 stays
//   finshape(x, y, n, fx, fy) the three corners of link n's fin: a base as
//                             long as the link across point n, and a tip
//                             eight link lengths behind it, away from point
//                             n - 1; each truncated toward zero, held within
//                             16 bits
#pragma once
#include <cstdint>

constexpr int16_t FINPOINTS = 32;

int fintrailmain();
int fintrailreads(int16_t px, int16_t py, int16_t x, int16_t y);
void finplace(float *x, float *y, int16_t a, int16_t b);
void finfollow(float *x, float *y);
void finshape(const float *x, const float *y, int16_t n, int16_t *fx, int16_t *fy);
