// scaleref.h - the window picture's two stages made for real, step by
// step: the plain twin of layer/cpuscale.
//
//   scaleref(pic, pal, k, w, h)   the 320x200 picture pic (colour indices)
//                                 through pal, enlarged k times by nearest
//                                 sampling into an image of its own, then
//                                 that image filtered linearly onto w x h:
//                                 each box pixel centre (x + 1/2, y + 1/2)
//                                 falls at texel t = (x + 1/2) * 320k / w
//                                 - 1/2 (rows alike), between texels
//                                 floor(t) and floor(t) + 1 clamped to the
//                                 image, with weight round(256 * frac(t));
//                                 each channel byte rounded across, then
//                                 down. Rows of w pixels, top to bottom.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint32_t> scaleref(const uint8_t *pic, const uint32_t pal[256], int k, int w, int h);
