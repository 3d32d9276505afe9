// crt.h - the CRT look: scanlines and a light mask over the picture fitted
// to the window, as factors that darken the box's pixels. The picture
// itself, and every screenshot or recording of it, stays as it is.
//
// Each box row and each box column has a factor in 256ths. A picture row
// shown at least CRTLINEMIN box rows tall is lit in its upper part and
// dark below, as a CRT's lines with the gap between them: a box row whose
// centre lies in the lower CRTGAP/256 of its picture row has CRTDARK. A
// picture column of at least CRTLINEMIN box columns has its last box
// column at CRTMASK, the mask between the phosphor stripes. A pixel's
// factor is its row's times its column's; each of its four bytes becomes
// (byte * factor + 32768) >> 16.
//
//   crtmake(&crt, w, h, part)   the factors of the part (as in cpuscale.h)
//                               of a w x h box; false without memory, crt
//                               then empty. crtfree(&crt) releases them.
//   crtdraw(&crt, dst, pitch, top, bottom)
//                               darkens the part's rows top..bottom-1
//                               already drawn; dst is the part's top left
//                               pixel, pitch in bytes
//
//   crttype crt;
//   if (crtmake(&crt, 960, 720, {0, 0, 960, 720}))
//       crtdraw(&crt, pixels, pitch, 0, 720);
// Plain loops, no vector paths: the factors are the whole of the rule.
#pragma once
#include <cstdint>

#include "windowmap.h"

constexpr int CRTLINEMIN = 2;
constexpr int CRTGAP = 100;  // the lower 100/256 of a picture row
constexpr int CRTDARK = 150; // a scanline's gap
constexpr int CRTMASK = 205; // the mask between stripes

struct crttype {
    int w, h; // the part's size
    uint16_t *rows, *cols;
};

bool crtmake(crttype *crt, int w, int h, boxtype part);
void crtfree(crttype *crt);
void crtdraw(const crttype *crt, uint8_t *dst, int pitch, int top, int bottom);
// One box line's factor: index i of n box lines showing m picture lines,
// `gap` the share (in 256ths) of each picture line that is dark at `dark`.
uint16_t crtline(int i, int n, int m, int gap, int dark);
