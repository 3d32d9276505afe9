/*
 * Answers the program's status reads from the trail and latch in hosttype, and turns a quit into a
 * held left button first and an end once QUITTIME has passed.
 */
#include "hostpc.h"

#include "machine.h"

void hostpalette(hosttype *h)
{
    widenpalette(machine.dac, h->argb);
    h->dirty = true;
}

void hostquit(hosttype *h, int64_t now)
{
    // Only the first request sets the time, so repeated ones cannot push hostover's deadline back.
    if (!h->quit) {
        h->quit = true;
        h->quitat = now;
    }
}

bool hostunseen(const hosttype *h)
{
    return trailpending(&h->trail) || h->latch.bits;
}

bool hostdue(const hosttype *h, int64_t now)
{
    return now - h->pumped >= PUMPTIME || !hostunseen(h);
}

bool hostover(const hosttype *h, int64_t now)
{
    return h->quit && now - h->quitat >= QUITTIME;
}

mousestate hostread(hosttype *h, int64_t now)
{
    const driverpos pos = trailread(&h->trail, now);
    uint16_t buttons = h->held | latchread(&h->latch, now);
    if (h->quit && machine.mode == GRAPHICSMODE)
        buttons |= 1;
    return {buttons, pos.x, pos.y};
}

void hostsetup(hosttype *h, bool fullscreen, int16_t scale, int8_t crt, const char *program)
{
    h->startfull = fullscreen;
    h->startscale = scale;
    h->startcrt = crt;
    h->keptin = rememberpath(program);
    recall(h->keptin, &h->kept);
}
