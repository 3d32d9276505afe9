/*
 * Keeps a chain of poses in the caller's array and moves it after a head point. placechain must
 * fill the array first; followchain then runs once per frame from the head toward the tail, so
 * each link is measured against the link ahead after that one has moved. Both take headings from
 * rel_ang.
 */
#include "chain.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

} // namespace

float rel_ang(float x1, float y1, float x2, float y2)
{
    const float deltax = static_cast<float>(static_cast<double>(x2) - x1);
    const float deltay = static_cast<float>(static_cast<double>(y2) - y1);
    const float hyp =
        static_cast<float>(std::sqrt(static_cast<double>(deltax) * deltax + static_cast<double>(deltay) * deltay));
    float alpha;
    // Equal y is settled first, so two equal points never reach the divisions by hyp. From (0, 0)
    // to (1, 1) the asin branch gives pi/4 + pi/2 = 3*pi/4.
    if (y2 == y1)
        alpha = static_cast<float>(x2 >= x1 ? pi / 2 : 3 * pi / 2);
    else if (x2 == x1)
        alpha = static_cast<float>(y2 < y1 ? 0 : pi);
    else if (x2 > x1)
        alpha = static_cast<float>(std::asin(static_cast<double>(deltay) / hyp) + pi / 2);
    else
        alpha = static_cast<float>(std::acos(static_cast<double>(deltay) / hyp) + pi);
    return alpha;
}

void placechain(segmenttype *segment, int16_t a, int16_t b)
{
    // Steps of sqrt(200) in both x and y put neighbours sqrt(200 + 200) = 20 apart.
    const double root = std::sqrt(200.0);
    const float ang = rel_ang(0, 0, 1, 1);
    for (int16_t n = 0; n < numsegments; n++) {
        segmenttype &s = segment[n];
        s.x = static_cast<float>(a + n * root);
        s.y = static_cast<float>(b + n * root);
        s.ang = ang;
        // The first frame refills the background at the old pose; at that
        // moment the back buffer holds only the background anyway.
        s.oldx = s.x;
        s.oldy = s.y;
        s.oldang = s.ang;
    }
}

void followchain(segmenttype *segment, int16_t headx, int16_t heady)
{
    segment[0].x = headx;
    segment[0].y = heady;
    for (int16_t n = 1; n < numsegments; n++) {
        const segmenttype &ahead = segment[n - 1];
        segmenttype &s = segment[n];
        const double dx = static_cast<double>(s.x) - ahead.x;
        const double dy = static_cast<double>(s.y) - ahead.y;
        // Whole squared distances reach 160 000 within the screen; 64 bits
        // keep any pair of float positions safe.
        const int64_t q = static_cast<int64_t>(dx * dx + dy * dy);
        const float dist = static_cast<float>(std::sqrt(static_cast<double>(q)));
        // q lost its fraction, so a squared distance below 1 ends here, before the division; the
        // old pose stays unchanged too.
        if (dist == 0)
            continue;
        // At distance 30 slope is 2/3, which pulls the link in to 20; at 10 it is 2, which pushes
        // it out to 20.
        const float slope = static_cast<float>(seglength / static_cast<double>(dist));
        s.oldx = s.x;
        s.oldy = s.y;
        s.oldang = s.ang;
        s.x = static_cast<float>(ahead.x - static_cast<double>(slope) * (static_cast<double>(ahead.x) - s.x));
        s.y = static_cast<float>(ahead.y - static_cast<double>(slope) * (static_cast<double>(ahead.y) - s.y));
        s.ang = rel_ang(s.x, s.y, ahead.x, ahead.y);
    }
}
