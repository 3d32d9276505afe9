// fintrailref.h - fintrail's loop, plain, for the tests and the soak to compare
// the program against. The chain's rules are the program's own plain
// routines (finplace, finfollow, finshape in fintrail.h); this is what its
// loop does with them, written once:
//   reffinmove(x, y, col, row)   a step of the chain: the head to column
//                        col, row row, the other points following
//                        (finfollow)
//   reffinstep(frame, oldx, oldy, x, y)   a step's drawing into the 64000
//                        bytes at frame: for links 1 to 31 in order, the
//                        fin where the link was (oldx, oldy) painted over
//                        in colour 0, right before its fin where it is now
//                        (x, y) is drawn in its colour, 31 + n. Null oldx
//                        and oldy for the first picture: the fins alone
// The fins are drawn by the plain polygon rule of drawref.h.
#pragma once
#include <cstdint>

void reffinmove(float *x, float *y, int col, int row);
void reffinstep(uint8_t *frame, const float *oldx, const float *oldy, const float *x, const float *y);
