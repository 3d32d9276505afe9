// windowmap.h - the arithmetic of the real window, with no window in it.
//
// Picture geometry (sizes in drawable pixels, window sizes in points):
//   fitbox(w, h)          the 4:3 box the 320x200 picture fills, centred in
//                         a w x h drawable (a 200-row CRT picture is 4:3,
//                         each pixel 1.2 times as tall as wide)
//   sharpfactor(box)      whole upscale factor of the sharp nearest stage:
//                         the smallest that covers the box, then the box
//                         is filled from it with linear filtering
//   sharpcap(box, dispw, disph)  sharpfactor(box), but never more than a
//                         box filling a dispw x disph display needs (if
//                         known: sizes above 0), nor more than SHARPMOST
//   windowscale(w, h)     whole multiple of 320x240 for a new window on a
//                         display area of w x h points (at least 2)
//   pointercell(centre, start, size, cells)  the pointer rule: the cell
//                         (0..cells-1) of a picture row or column under the
//                         centre of the pointer's pixel, for a box from
//                         `start` over `size`, all three in one unit (whole
//                         numbers: no rounding slips); clamped to the
//                         picture's edge
//   pointermap(...)       the driver position (x 0..639 even, y 0..199) of
//                         the pointer at a window point, by pointercell
//   widenpalette(dac, argb)  DAC (6-bit components) to 32-bit ARGB
// Input and pacing rules (times in microseconds, any origin):
//   latchtype             a press kept visible for LATCHREADS status reads
//                         and LATCHTIME, so no click between two button
//                         tests is lost: latchpress, latchread (the window
//                         and the web page alike)
//   trailtype             pointer samples in arrival order; each is shown
//                         for TRAILREADS status reads before the next, and
//                         samples older than maxlag are skipped: trailpush,
//                         trailread, trailreset
//   presentdue(changed, now, next)  whether a poll presents now: the
//                         picture changed and the time `next` has come
//   presentnext(now, next, interval)  the earliest time of the present
//                         after one made now: a refresh after the last
//                         such time, less 1/PRESENTCREEP of it, so presents
//                         keep a steady rate behind fast input and come
//                         back to input that a late present left behind;
//                         yet at most PRESENTSLACK sooner than a refresh
//                         after now, so a picture that changes at the
//                         refresh rate or slower is shown at once
//   pollwait(...)         how long a poll may sleep waiting for input: not
//                         while input is unseen, until `next` when the
//                         picture changed, else IDLEWAIT: only input
//                         can change it
//   trailpending(tr)      samples queued, or the current one not yet shown
//                         its TRAILREADS reads
#pragma once
#include <cstdint>

struct boxtype {
    int x, y, w, h;
};

struct driverpos {
    int16_t x, y;
};

boxtype fitbox(int w, int h);
int sharpfactor(boxtype box);
constexpr int SHARPMOST = 16;
int sharpcap(boxtype box, int dispw, int disph);
int windowscale(int w, int h);
int16_t pointercell(int64_t centre, int64_t start, int64_t size, int cells);
driverpos pointermap(int px, int py, int winw, int winh, int draww, int drawh);
void widenpalette(const uint8_t dac[256][3], uint32_t argb[256]);

constexpr long LATCHREADS = 8;
constexpr int64_t LATCHTIME = 10000;

struct latchtype {
    uint16_t bits; // presses still being shown
    long reads;    // status reads that have shown them
    int64_t since; // time of the latest press
};

void latchpress(latchtype *l, uint16_t bits, int64_t now);
uint16_t latchread(latchtype *l, int64_t now);

constexpr int TRAILSIZE = 256;
constexpr long TRAILREADS = 6;

struct trailtype {
    driverpos q[TRAILSIZE]; // samples not yet shown, oldest first
    int64_t t[TRAILSIZE];   // their arrival times
    int first, count;
    driverpos cur;  // the sample being shown
    long reads;     // status reads that have shown it
    int64_t maxlag; // oldest sample still worth showing
};

void trailreset(trailtype *tr, driverpos pos, int64_t maxlag);
void trailpush(trailtype *tr, driverpos pos, int64_t now);
driverpos trailread(trailtype *tr, int64_t now);
bool trailpending(const trailtype *tr);

constexpr int64_t PRESENTSLACK = 2000;
constexpr int64_t PRESENTCREEP = 64;
constexpr int64_t IDLEWAIT = 1000000;

bool presentdue(bool changed, int64_t now, int64_t next);
int64_t presentnext(int64_t now, int64_t next, int64_t interval);
int64_t pollwait(bool pending, bool changed, int64_t now, int64_t next);
