// dosmouse.cpp - the DOS backend's mouse: the driver's reset and status
// (int 33h functions 0 and 3). The check build (dospath.cpp) has a
// scripted mouse in its place.
#include "dos.h"
#include "platform.h"

namespace {

// Sets the driver's horizontal (function 7) or vertical (8) range to
// 0..top.
void mouserange(uint16_t fn, uint16_t top)
{
    regstype r = regsfor(fn);
    r.dx = top;
    dosint(0x33, &r);
}

} // namespace

// Drivers differ in the range they give mode 13h; the programs expect
// 0..639 by 0..199, so it is set.
void mouse_reset()
{
    regstype r = regsfor(0x0000);
    dosint(0x33, &r);
    mouserange(0x0007, 639);
    mouserange(0x0008, 199);
}

mousestate mouse_status()
{
    regstype r = regsfor(0x0003);
    dosint(0x33, &r);
    return {static_cast<uint16_t>(r.bx), static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
}
