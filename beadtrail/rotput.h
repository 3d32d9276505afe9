// rotput.h - a picture drawn turned and scaled into the drawing target.
//
//   rotput(centerx, centery, xoffset, yoffset, ang, scale, pic, mode)
// Turns `pic` clockwise by `ang` radians and scales it by `scale` (0 counts
// as 1, negative turns a further half turn) about its pixel (xoffset,
// yoffset), which lands on screen point (centerx, centery), and combines
// every covered pixel with vmem by the WriteMode `mode` (see screen.h; a
// mode outside 0..6 draws nothing). Only pixels of 0..319 x 0..199 are
// read or written; `pic` must be a loaded picture.
//
// Plain twin: refrotput (ref/spriteref.h), pixel by pixel from the rule.
// Tied byte for byte by the sprite fuzz target (its corpus replayed in the
// suite as fuzzcorpus_sprite), tests/beadtrail/spriteprops_test.cpp and
// rotput_test's extremeargumentsstayinside.
#pragma once
#include <cstdint>

#include "picture.h"
#include "screen.h"

void rotput(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
            const Picture *pic, WriteMode mode);
