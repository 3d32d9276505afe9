#include "liverec.h"

#include <cmath>
#include <cstring>

namespace {

// Hundredths of a second from the recording's start to t.
long centis(const liverectype *rec, double t)
{
    return std::lround((t - rec->start) / 10);
}

// Writes the waiting frame, shown until `until`.
bool flush(liverectype *rec, double until)
{
    if (!rec->pending)
        return true;
    rec->pending = false;
    long delay = centis(rec, until) - centis(rec, rec->shown);
    delay = delay < 2 ? 2 : delay > 65535 ? 65535 : delay;
    const bool ok = gifframe(&rec->gif, rec->vram, rec->dac, static_cast<int>(delay));
    rec->frames = rec->gif.frames;
    rec->on = ok;
    return ok;
}

} // namespace

void recstart(liverectype *rec, std::FILE *fp, double now)
{
    gifopen(&rec->gif, fp, 1);
    rec->on = true;
    rec->pending = false;
    rec->start = now;
    rec->frames = 0;
}

bool recshown(liverectype *rec, const uint8_t *vram, const uint8_t dac[256][3], double now)
{
    if (!rec->on)
        return false;
    // Too short a frame gives way to this one, which takes its start.
    const bool replaces = rec->pending && now - rec->shown < FRAMESHORTEST;
    if (!replaces) {
        if (!flush(rec, now))
            return false;
        rec->shown = now;
    }
    std::memcpy(rec->vram, vram, sizeof rec->vram);
    std::memcpy(rec->dac, dac, sizeof rec->dac);
    rec->pending = true;
    return true;
}

bool recstop(liverectype *rec, double now)
{
    if (!rec->on)
        return false;
    const bool ok = flush(rec, now) && gifclose(&rec->gif);
    rec->on = false;
    return ok;
}
