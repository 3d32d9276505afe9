/*
 * Advances the chain, restores the background where links were, redraws them tail to head, then
 * copies vmem to mcgamem. The chain step comes first because it sets both poses the later passes
 * read. Each draw pass records a pose and rectangle per link in the frame state, and the next
 * erase pass reuses them when the old pose matches.
 */
#include "frame.h"

#include <algorithm>
#include <cstring>

#include "beadtrail.h"
#include "erase.h"
#include "platform.h"
#include "rotcorners.h"
#include "rotput.h"
#include "screen.h"

namespace {

int16_t fit16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The background over a whole screen, made again whenever the background
// differs from the copy it was made from; null when the memory is refused
// or the background has no pixels (erase then draws nothing).
const uint8_t *tiledscreen(frametype *fr, const Picture *backg)
{
    const long size = picbytes(backg);
    // The sizes must agree before memcmp, or it could read past the smaller block. Equal sizes
    // alone don't prove a match: 2x3 and 3x2 both take 8 bytes, but their header bytes differ.
    if (fr->tiled && fr->backg && picbytes(fr->backg) == size &&
        std::memcmp(fr->backg, backg, static_cast<std::size_t>(size)) == 0)
        return fr->tiled;
    dos_free(fr->backg);
    // Cleared before anything can fail, so a half-finished rebuild never passes the test above and
    // the next frame tries again.
    fr->backg = nullptr;
    if (backg[0] == 0 || backg[1] == 0)
        return nullptr;
    if (!fr->tiled)
        fr->tiled = static_cast<uint8_t *>(dos_alloc(SCREENSIZE));
    fr->backg = static_cast<Picture *>(dos_alloc(static_cast<std::size_t>(size)));
    if (!fr->tiled || !fr->backg)
        return nullptr;
    std::memcpy(fr->backg, backg, static_cast<std::size_t>(size));
    // erase writes through vmem, so vmem points at the tiled screen for this one call and must be
    // put back before returning.
    uint8_t *const target = setvmem(fr->tiled);
    erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, backg);
    setvmem(target);
    return fr->tiled;
}

bool samepose(const drawntype &d, int16_t x, int16_t y, float ang)
{
    // Angles are compared by their bits, so a NaN matches itself, while 0 and -0 differ and merely
    // cost a recalculation.
    return d.x == x && d.y == y && std::memcmp(&d.ang, &ang, sizeof ang) == 0;
}

} // namespace

void quickframe(frametype *fr, segmenttype *segment, int16_t headx, int16_t heady, const Picture *segpic,
                const Picture *backg)
{
    followchain(segment, headx, heady);
    const int16_t xoffset = segpic[0] >> 1, yoffset = segpic[1] >> 1;
    // A rectangle depends on the picture's size and not its pixels, so matching width and height
    // are enough.
    const bool reuse = fr->hasdrawn && fr->w == segpic[0] && fr->h == segpic[1];
    const uint8_t *const tiled = tiledscreen(fr, backg);
    // The links' images are looked up before the erase pass, so that their
    // memory arrives while it runs.
    const bool cached = turnprepare(&fr->cache, segpic, xoffset, yoffset);
    turnkeytype keys[numsegments];
    for (int16_t n = 1; cached && n < numsegments; n++)
        keys[n] = turnkey(&fr->cache, segment[n].ang, 1.0f);
    for (int16_t n = 1; cached && n < numsegments; n++)
        turnfind(&fr->cache, &keys[n], WRITEKEYED);
    for (int16_t n = 1; n < numsegments; n++) {
        const segmenttype &s = segment[n];
        const int16_t x = trunc16(s.oldx), y = trunc16(s.oldy);
        drawntype r = fr->drawn[n];
        if (!reuse || !samepose(r, x, y, s.oldang))
            calcrotarea(x, y, xoffset, yoffset, s.oldang, 1.0f, segpic, &r.x1, &r.y1, &r.x2, &r.y2);
        if (tiled)
            refill(r.x1, r.y1, r.x2, r.y2, tiled);
        else
            erase(r.x1, r.y1, r.x2, r.y2, 0, 0, backg);
    }
    // Starts only after the whole erase pass, since a later refill would wipe out links already
    // drawn where rectangles overlap.
    for (int16_t n = numsegments - 1; n >= 1; n--) {
        const segmenttype &s = segment[n];
        drawntype &d = fr->drawn[n];
        d.x = trunc16(s.x);
        d.y = trunc16(s.y);
        d.ang = s.ang;
        if (cached) {
            const rotrecttype r = turndraw(&fr->cache, d.x, d.y, keys[n], WRITEKEYED);
            d.x1 = fit16(r.minx), d.y1 = fit16(r.miny), d.x2 = fit16(r.maxx), d.y2 = fit16(r.maxy);
        } else {
            rotput(d.x, d.y, xoffset, yoffset, s.ang, 1.0f, segpic, WRITEKEYED);
            calcrotarea(d.x, d.y, xoffset, yoffset, s.ang, 1.0f, segpic, &d.x1, &d.y1, &d.x2, &d.y2);
        }
    }
    fr->w = segpic[0];
    fr->h = segpic[1];
    fr->hasdrawn = true;
    std::memcpy(mcgamem, vmem, SCREENSIZE);
}

void freeframe(frametype *fr)
{
    turnfree(&fr->cache);
    dos_free(fr->backg);
    dos_free(fr->tiled);
    *fr = frametype{};
}
