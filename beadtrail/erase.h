// erase.h - the background restore.
//
//   erase(x1, y1, x2, y2, xoffset, yoffset, pic)
//       Refills the rectangle (corners in either order, clamped to the
//       screen) of vmem from `pic` tiled across the screen: pixel (x, y)
//       gets picture pixel ((x + xoffset) mod width, (y + yoffset) mod
//       height), remainders taken non-negative. A picture of width or
//       height 0 draws nothing.
//   refill(x1, y1, x2, y2, from)
//       Refills the same rectangle of vmem with the same pixels of `from`,
//       a whole 320x200 screen: erase from a background tiled over a
//       screen once, a copy of whole rows.
// Plain twin: referase (ref/spriteref.h), a pixel at a time; tied byte for
// byte by the sprite fuzz target (fuzzcorpus_sprite in the suite). refill
// is tied to erase through quickframe's tests (frame_test).
#pragma once
#include <cstdint>

#include "picture.h"

void erase(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xoffset, int16_t yoffset, const Picture *pic);
void refill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t *from);
