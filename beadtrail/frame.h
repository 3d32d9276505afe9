// frame.h - beadtrail's frame, with what one frame leaves for the next.
//
// showframe (beadtrail.h) does every step of a frame afresh. quickframe
// leaves the same pixels in the back buffer and in video memory, keeping
// three things from frame to frame:
//   - the link picture's turned images (turncache.h);
//   - the background tiled over a whole screen once, so that a refill is a
//     copy of rows;
//   - the rectangle each link was drawn in. A link that moves has the pose
//     it was drawn at as its old pose, so the erase pass refills that very
//     rectangle; only a link that stayed needs its old one worked out.
// The pictures are compared with the copies kept of them in every frame.
// Whatever memory is refused, the frame falls back on the plain routines.
//
//   frametype    the kept state; all zero (frametype{}) before the first
//                frame, which must find the background already painted
//   quickframe(fr, segment, headx, heady, segpic, backg)
//                one frame, as showframe
//   freeframe(fr) releases what the frames kept; fr is as new
//
// Plain twin: showframe. Tied byte for byte, back buffer and video memory
// after every frame, by frame_test (quickframe: long pointer walks, the
// pictures and the back buffer changed between frames, refused memory).
#pragma once
#include <cstdint>

#include "chain.h"
#include "picture.h"
#include "turncache.h"

struct drawntype {
    int16_t x, y; // where a link was drawn
    float ang;
    int16_t x1, y1, x2, y2; // the rectangle rotput scanned
};

struct frametype {
    turncachetype cache;
    Picture *backg; // the copy of the background that `tiled` shows
    uint8_t *tiled;
    drawntype drawn[numsegments];
    uint8_t w, h; // the link picture's size in that draw pass
    bool hasdrawn;
};

void quickframe(frametype *fr, segmenttype *segment, int16_t headx, int16_t heady, const Picture *segpic,
                const Picture *backg);
void freeframe(frametype *fr);
