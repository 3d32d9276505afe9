// peers.h - what the peer libraries need to draw the benchmark work.
//
// The peers get the same pictures and targets as ours. 8-bit peers share
// one palette; 32-bit peers get every colour index widened through it. The
// palette's red component is the colour index itself, so a 32-bit target
// can be compared with an 8-bit one pixel by pixel.
//
//   benchpalette()          the shared 256-colour palette
//   argb(index)             the ARGB8888 value of a colour index, opaque
//   surface8(pixels, w, h)  an 8-bit SDL surface over `pixels` (pitch w)
//                           with the shared palette; free with SDL_FreeSurface
//   picsurface(pic, key)    surface8 over a Picture's pixels, colour 0 as
//                           its colour key when `key`
//   widen(src, dst, n)      n colour indices to ARGB8888 pixels
//   keyedargb(pic)          a Picture's pixels as premultiplied ARGB8888:
//                           colour 0 fully transparent, the rest opaque
//   diffpixels8(a, b)       screen pixels that differ between two 8-bit
//                           targets; diffpixels32(a, b) between an 8-bit
//                           and a 32-bit one
//   bbox(x, y, w, h, px, py, ang, scale)
//                           the screen rectangle, clamped, that a w x h
//                           picture turned by ang about its pixel (px, py)
//                           placed on (x, y) covers, in floating point
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

SDL_Palette *benchpalette();
uint32_t argb(uint8_t index);
SDL_Surface *surface8(uint8_t *pixels, int w, int h);
SDL_Surface *picsurface(const uint8_t *pic, bool key);
void widen(const uint8_t *src, uint32_t *dst, int n);
std::vector<uint32_t> keyedargb(const uint8_t *pic);
long diffpixels8(const uint8_t *a, const uint8_t *b);
long diffpixels32(const uint8_t *a, const uint32_t *b);
SDL_Rect bbox(int x, int y, int w, int h, int px, int py, double ang, double scale);
