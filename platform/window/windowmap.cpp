/*
 * Works out where the picture lies in a window, which of its cells the pointer is over, and how
 * input and presents are paced, from its arguments and the caller's records alone. pointermap
 * builds on fitbox and pointercell, sharpcap on fitbox and sharpfactor. Pointer samples go from
 * trailpush into a ring, and trailread moves them one by one into cur.
 */
#include "windowmap.h"

#include "platform.h"
#include "vgapalette.h"

int16_t pointercell(int64_t centre, int64_t start, int64_t size, int cells)
{
    const int64_t num = (centre - start) * cells;
    if (num < 0 || size <= 0)
        return 0;
    const int64_t cell = num / size;
    return static_cast<int16_t>(cell < cells ? cell : cells - 1);
}

boxtype fitbox(int w, int h)
{
    if (w <= 0 || h <= 0)
        return {0, 0, 0, 0};
    int bw = w, bh = h;
    // Cross-multiplied to stay in whole numbers. For 1000 x 1000, 3000 <= 4000, so the width
    // rules: the height is 3002 / 4 = 750 and the box starts at y 125.
    if (static_cast<int64_t>(w) * 3 <= static_cast<int64_t>(h) * 4)
        bh = static_cast<int>((static_cast<int64_t>(w) * 3 + 2) / 4);
    else
        bw = static_cast<int>((static_cast<int64_t>(h) * 4 + 1) / 3);
    return {(w - bw) / 2, (h - bh) / 2, bw, bh};
}

int sharpfactor(boxtype box)
{
    // Both divisions round up: a 960 x 720 box needs 3 across but 4 down, so the factor is 4.
    const int kw = (box.w + SCREENW - 1) / SCREENW;
    const int kh = (box.h + SCREENH - 1) / SCREENH;
    const int k = kw > kh ? kw : kh;
    return k > 1 ? k : 1;
}

int windowscale(int w, int h)
{
    // Comfortable: nine tenths of the area, room for frames and panels.
    const int kw = w / 10 * 9 / SCREENW;
    // Counted in 240s, the 4:3 height of 320 columns. An area of 1920 x 1080 gives 1728 / 320 = 5
    // and 972 / 240 = 4, so 4.
    const int kh = h / 10 * 9 / 240;
    const int k = kw < kh ? kw : kh;
    return k > 2 ? k : 2;
}

driverpos pointermap(int px, int py, int winw, int winh, int draww, int drawh)
{
    const boxtype box = fitbox(draww, drawh);
    if (winw <= 0 || winh <= 0 || box.w <= 0)
        return {SCREENW, SCREENH / 2};
    // The pointer's centre in drawable pixels is (p + 0.5) * draw / win:
    // in units of 1 / (2 * win) drawable pixels, whole numbers throughout.
    const int64_t tx = (2 * static_cast<int64_t>(px) + 1) * draww;
    const int64_t ty = (2 * static_cast<int64_t>(py) + 1) * drawh;
    const int16_t col =
        pointercell(tx, 2 * static_cast<int64_t>(box.x) * winw, 2 * static_cast<int64_t>(box.w) * winw, SCREENW);
    const int16_t row =
        pointercell(ty, 2 * static_cast<int64_t>(box.y) * winh, 2 * static_cast<int64_t>(box.h) * winh, SCREENH);
    return {static_cast<int16_t>(2 * col), row};
}

void widenpalette(const uint8_t dac[256][3], uint32_t argb[256])
{
    for (int i = 0; i < 256; i++)
        argb[i] = 0xff000000u | static_cast<uint32_t>(widen6(dac[i][0] & 63)) << 16 |
                  static_cast<uint32_t>(widen6(dac[i][1] & 63)) << 8 | widen6(dac[i][2] & 63);
}

void latchpress(latchtype *l, uint16_t bits, int64_t now)
{
    // A new press restarts the count and the time for bits still latched as well.
    l->bits |= bits;
    l->reads = 0;
    l->since = now;
}

uint16_t latchread(latchtype *l, int64_t now)
{
    // Copied first, so the read that clears the latch still shows the press.
    const uint16_t bits = l->bits;
    if (bits && ++l->reads >= LATCHREADS && now - l->since >= LATCHTIME)
        l->bits = 0;
    return bits;
}

void trailreset(trailtype *tr, driverpos pos, int64_t maxlag)
{
    tr->first = tr->count = 0;
    tr->cur = pos;
    tr->reads = 0;
    tr->maxlag = maxlag;
}

void trailpush(trailtype *tr, driverpos pos, int64_t now)
{
    // A full ring gives up its oldest sample to take the new one.
    if (tr->count == TRAILSIZE) {
        tr->first = (tr->first + 1) % TRAILSIZE;
        tr->count--;
    }
    const int i = (tr->first + tr->count) % TRAILSIZE;
    tr->q[i] = pos;
    tr->t[i] = now;
    tr->count++;
}

driverpos trailread(trailtype *tr, int64_t now)
{
    if (tr->count > 0 && tr->reads >= TRAILREADS) {
        // A program too slow for every sample skips the stale ones.
        while (tr->count > 1 && now - tr->t[tr->first] > tr->maxlag) {
            // The last sample is spared whatever its age, so the pointer still arrives where it
            // stopped.
            tr->first = (tr->first + 1) % TRAILSIZE;
            tr->count--;
        }
        tr->cur = tr->q[tr->first];
        tr->first = (tr->first + 1) % TRAILSIZE;
        tr->count--;
        tr->reads = 0;
    }
    tr->reads++;
    return tr->cur;
}

bool trailpending(const trailtype *tr)
{
    return tr->count > 0 || tr->reads < TRAILREADS;
}

bool presentdue(bool changed, int64_t now, int64_t next)
{
    return changed && now >= next;
}

int64_t presentnext(int64_t now, int64_t next, int64_t interval)
{
    // With an interval of 16666, steady is next + 16406 and soonest is now + 14666. A present made
    // on time follows steady; one made 5000 late follows soonest, next + 19666.
    const int64_t steady = next + interval - interval / PRESENTCREEP;
    const int64_t soonest = now + interval - PRESENTSLACK;
    return steady > soonest ? steady : soonest;
}

int sharpcap(boxtype box, int dispw, int disph)
{
    const int k = sharpfactor(box);
    const int most = dispw > 0 && disph > 0 ? sharpfactor(fitbox(dispw, disph)) : SHARPMOST;
    const int cap = most < SHARPMOST ? most : SHARPMOST;
    return k < cap ? k : cap;
}

int64_t pollwait(bool pending, bool changed, int64_t now, int64_t next)
{
    if (pending)
        return 0;
    if (!changed)
        return IDLEWAIT;
    return next > now ? next - now : 0;
}
