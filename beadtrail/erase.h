// erase.h - the extent of a turned picture and the background restore.
//
//   calcrotarea(centerx, centery, xoffset, yoffset, ang, scale, pic,
//               &x1, &y1, &x2, &y2)
//       The rectangle (x1 <= x2, y1 <= y2, both ends included, not clamped
//       to the screen) that rotput scans for the same first seven
//       arguments; it holds every pixel rotput may change. Draws nothing.
//   erase(x1, y1, x2, y2, xoffset, yoffset, pic)
//       Refills the rectangle (corners in either order, clamped to the
//       screen) of vmem from `pic` tiled across the screen: pixel (x, y)
//       gets picture pixel ((x + xoffset) mod width, (y + yoffset) mod
//       height), remainders taken non-negative. A picture of width or
//       height 0 draws nothing.
#pragma once
#include <cstdint>

#include "picture.h"

void calcrotarea(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                 const Picture *pic, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2);
void erase(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xoffset, int16_t yoffset, const Picture *pic);
