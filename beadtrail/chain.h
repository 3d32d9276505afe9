// chain.h - the sprite chain: 15 links that trail the head at 20 pixels.
//
// Element 0 of a chain is the head (it only uses x and y), 1 to 14 are the
// links drawn on the screen, 14 the tail; element n-1 is the link ahead of
// element n. (x, y, ang) is the pose a link is drawn at, (oldx, oldy,
// oldang) the pose it had before its latest move. Headings are radians
// clockwise from straight up on the screen.
//
//   rel_ang(x1, y1, x2, y2)   heading of point 2 as seen from point 1, in
//                             0..2*pi; pi/2 for two equal points
//   placechain(segment, a, b) the chain on a line down and to the right of
//                             (a, b), links 20 apart, every heading 3*pi/4;
//                             the old pose is the placed pose
//   followchain(segment, headx, heady)
//                             one frame: the head takes (headx, heady),
//                             then links 1 to 14 in turn move to 20 pixels
//                             from the already moved link ahead and turn
//                             toward it; a link closer than 1 pixel to the
//                             link ahead stays as it is
//   trunc16(v)                a chain coordinate as a screen coordinate:
//                             cut toward zero
// Every stored value is a float; the arithmetic between two stores is done
// in double precision.
#pragma once
#include <cstdint>

struct segmenttype {
    float x;
    float y;
    float oldx;
    float oldy;
    float ang;
    float oldang;
};

constexpr int16_t numsegments = 15;
constexpr float seglength = 20.0f;

inline int16_t trunc16(float v)
{
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

float rel_ang(float x1, float y1, float x2, float y2);
void placechain(segmenttype *segment, int16_t a, int16_t b);
void followchain(segmenttype *segment, int16_t headx, int16_t heady);
