// spriteref.h - plain, slow versions of the sprite routines.
//
// Written straight from the rules, step by step (mode chosen per pixel,
// remainders per pixel), to check the fast routines against:
//   refrotput       same arguments and effect as rotput
//   refcalcrotarea  same arguments and results as calcrotarea
//   referase        same arguments and effect as erase
//   refbeadscreen(frame, segment, segpic, backg)
//                   the whole screen of the sprite chain, drawn afresh into
//                   the 64000 bytes at frame: backg tiled from the top-left, then links 14 down
//                   to 1 at their positions cut toward zero and their
//                   headings, colour 0 transparent
// They share no code with the routines they check; pixels are written by
// the plain rule of drawref.h.
#pragma once
#include <cstdint>

#include "chain.h"
#include "picture.h"
#include "screen.h"

void refrotput(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
               const Picture *pic, WriteMode mode);
void refcalcrotarea(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                    const Picture *pic, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2);
void referase(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t xoffset, int16_t yoffset, const Picture *pic);
void refbeadscreen(uint8_t *frame, const segmenttype *segment, const Picture *segpic, const Picture *backg);
