/*
 * Replays one step of the chain plainly: the head is placed, finfollow moves the rest, and
 * refpolygon fills each link's fin.
 */
#include "fintrailref.h"

#include "drawref.h"
#include "fintrail.h"

namespace {

void fin(uint8_t *frame, const float *x, const float *y, int16_t n, uint8_t colour)
{
    int16_t fx[3], fy[3];
    finshape(x, y, n, fx, fy);
    refpolygon(frame, fx, fy, 3, colour, 0);
}

} // namespace

void reffinmove(float *x, float *y, int col, int row)
{
    x[0] = static_cast<float>(col);
    y[0] = static_cast<float>(row);
    finfollow(x, y);
}

void reffinstep(uint8_t *frame, const float *oldx, const float *oldy, const float *x, const float *y)
{
    // Erasing may cut into fins already drawn, so the picture depends on this order.
    for (int16_t n = 1; n < FINPOINTS; n++) {
        if (oldx)
            fin(frame, oldx, oldy, n, 0);
        fin(frame, x, y, n, static_cast<uint8_t>(n + 31));
    }
}
