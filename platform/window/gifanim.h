// gifanim.h - animated GIFs of the 320x200 picture, written frame by frame
// as they are made: the window's live recording and trailrec's both.
//
// Each frame is video memory's 320x200 bytes with the DAC's 256 colours
// (6 bits a component, widened as a display shows them), enlarged to
// 320*scale x 240*scale, rows repeated for the 4:3 shape of the screen
// (row y shows video memory row y * 5 / (6 * scale)). Every pixel is the
// colour index of its byte: the first frame's palette is the global one, a
// frame with another palette carries its own. A frame after the first holds
// only the rectangle that changed, its unchanged pixels transparent where
// an index is free, drawn over the frame before. The GIF loops for ever.
// Written without an image library: LZW with 8-bit codes.
//
//   gifanimtype g;
//   if (gifopen(&g, fp, 1))
//       for (...) gifframe(&g, vram, dac, 4); // 4 hundredths of a second
//   bool ok = gifclose(&g);                  // the trailer; fp stays open
//
// gifopen writes the header, gifframe one frame shown for `delay`
// hundredths of a second (0..65535), gifclose the trailer and flushes. Each
// returns false once a write has failed (errno tells why); later calls then
// write nothing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

struct gifanimtype {
    std::FILE *fp = nullptr;
    int scale = 1;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> prev; // the frame shown, width x height
    std::vector<uint8_t> cur;
    uint8_t global[256][3] = {};
    uint8_t lastdac[256][3] = {};
    long frames = 0;
    bool failed = false;
};

bool gifopen(gifanimtype *g, std::FILE *fp, int scale);
bool gifframe(gifanimtype *g, const uint8_t *vram, const uint8_t dac[256][3], int delay);
bool gifclose(gifanimtype *g);
