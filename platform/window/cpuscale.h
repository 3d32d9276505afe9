// cpuscale.h - the 320x200 picture fitted to the window on the processor,
// in one pass, for displays that have no graphics processor to do it.
//
// The result is that of two stages: the picture enlarged k times with
// nearest sampling, then that enlargement filtered linearly onto a w x h
// box (sampled at pixel centres, edges clamped, weights in 256ths, each
// channel rounded after the horizontal and again after the vertical step).
// The stages are folded: a box column or row falls on at most two
// neighbouring picture cells with one weight, so the enlargement is never
// made; a picture row is filtered across once, and box rows inside one
// picture row are copies of it.
//
//   scalemake(sc, k, w, h, part)  taps of the part (a rectangle inside
//                             the box, at least 1 x 1) of a w x h box for
//                             factor k (1..255, w and h 1..32767); only
//                             that part is drawn, as it is in the box.
//                             False without memory or with bad sizes, sc
//                             then empty. scalefree(sc) releases them.
//   scalespan(sc, first, last, &top, &bottom)
//                             the part's rows top..bottom-1 that show any
//                             of picture rows first..last
//   scaledraw(sc, pic, pal, dst, pitch, top, bottom)
//                             writes the part's rows top..bottom-1; dst is
//                             the part's top left pixel, pitch in bytes
// Pixels are 32 bits of four 8-bit channels in any order: pal holds the
// 256 colours in the destination's format, and each byte is filtered on
// its own. Plain twin: ref/scaleref (the two stages made for real),
// compared byte for byte in tests/layer/cpuscale_test.cpp.
#pragma once
#include <cstdint>

#include "windowmap.h"

struct taptype {
    uint16_t a, b; // the two cells, b is a or a + 1
    uint16_t w;    // weight of b in 256ths, 0 when a == b
};

struct scaletype {
    int k, w, h; // w x h: the part's size
    taptype *cols, *rows;
    uint32_t *lines; // two filtered picture rows, by the row's parity
    int cached[2];
};

bool scalemake(scaletype *sc, int k, int w, int h, boxtype part);
void scalefree(scaletype *sc);
void scalespan(const scaletype *sc, int first, int last, int *top, int *bottom);
void scaledraw(scaletype *sc, const uint8_t *pic, const uint32_t pal[256], uint8_t *dst, int pitch, int top,
               int bottom);
