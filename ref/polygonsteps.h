// polygonsteps.h - the polygon filler written out step by step.
//
//   polygonsteps(frame, x, y, numpoints, colour, mode)
//       Draws into `frame` (64000 bytes, pixel (x, y) at y*320 + x) what
//       polygon draws into vmem, by the rule's own steps and nothing more:
//       a span table of rangetype records with doneonce, each edge walked
//       with the error term of a line, every point recorded and the record
//       clamped after it, then each row inside the screen written from x1
//       to x2, one byte at a time in mode 0 and through the write mode
//       otherwise; mode 4 draws the outline with set lines. A count below
//       1 fills nothing. Shares no code with the layer.
#pragma once
#include <cstdint>

void polygonsteps(uint8_t *frame, const int16_t *x, const int16_t *y, int numpoints, uint8_t colour, int mode);
