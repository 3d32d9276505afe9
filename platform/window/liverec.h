// liverec.h - a recording of the picture as it is shown, as an animated
// GIF (gifanim.h): the window's F9, the browser's too.
//
// Each picture shown is one frame, timed as it was shown: a frame lasts
// from its own showing to the next one's, in hundredths of a second
// rounded on the recording's own clock (so the rounding never drifts).
// A GIF player shows a frame of less than 2 hundredths for much longer, so
// a picture replaced sooner than that (on a display of more than 50 Hz,
// every other one) gives way to the one that replaced it, which takes its
// start.
//
//   liverectype rec;
//   recstart(&rec, fp, now);           // the picture of now is the first
//   recshown(&rec, vram, dac, now);    // each picture shown since
//   bool ok = recstop(&rec, now);      // the last frame ends now; fp stays open
//
// Times are milliseconds on any steady clock. recshown and recstop return
// false once a write has failed (errno says why); the recording is then
// over and recstop writes nothing more. rec.frames counts the frames
// written.
#pragma once
#include <cstdint>
#include <cstdio>

#include "gifanim.h"

constexpr double FRAMESHORTEST = 20; // milliseconds: 2 hundredths

struct liverectype {
    gifanimtype gif;
    bool on = false;
    bool pending = false;     // a frame waits for its end
    uint8_t vram[64000] = {}; // that frame
    uint8_t dac[256][3] = {};
    double start = 0; // when the recording started
    double shown = 0; // when that frame was shown
    long frames = 0;
};

void recstart(liverectype *rec, std::FILE *fp, double now);
bool recshown(liverectype *rec, const uint8_t *vram, const uint8_t dac[256][3], double now);
bool recstop(liverectype *rec, double now);
