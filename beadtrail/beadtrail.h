// beadtrail.h - the sprite chain: 14 turned pictures trailing the mouse.
//
//   beadtrailmain()  the whole program. Takes the 64000-byte back buffer
//                    (vmem points at it while the program runs), runs play
//                    and frees the buffer. Without the buffer it prints
//                    "Insufficient memory." on stdout and touches nothing
//                    else. Returns the exit status: 0 after a normal end,
//                    1 when the buffer or a picture could not be had.
//   beadtrailreads(px, py, x, y)
//                    the status reads of one frame, wherever the pointer
//                    goes: 3 (for the programs' table)
//   play()           loads bead.pic and backg1.pic, switches to mode 13h,
//                    places the chain at the pointer, waits until no button
//                    is held, then shows frames (chain moved, old places
//                    refilled from the tiled background, links drawn tail
//                    first, the buffer copied to mcgamem) until a button is
//                    pressed; restores the mode and waits for the release.
//                    False, with a message on stderr and the screen never
//                    touched, when a picture cannot be loaded.
//   showframe(segment, headx, heady, segpic, backg)
//                    one frame with the head at (headx, heady), every step
//                    done afresh: follow step, erase pass, draw pass, copy
//                    to mcgamem. play shows the same pixels by quickframe
//                    (frame.h), which keeps work from frame to frame.
//   findpic(name, dirs, ndirs, tile)
//                    loads picture `name` from the first of `dirs` that
//                    has it ("" is the current directory, null an unknown
//                    one, skipped); only a missing file sends the search
//                    on. Null with a message on stderr when it cannot be
//                    found or read, lacks its 2-byte header, or, for a
//                    background tile, has no pixels. A file shorter than
//                    its width and height say is loaded with the missing
//                    pixels as colour 0 and a warning line on stderr.
// play looks in the current directory, beside the executable, then in the
// installed data directory.
#pragma once
#include <cstdint>

#include "chain.h"
#include "picture.h"

extern uint8_t *mcgamem;

int beadtrailmain();
int beadtrailreads(int16_t px, int16_t py, int16_t x, int16_t y);
bool play();
void showframe(segmenttype *segment, int16_t headx, int16_t heady, const Picture *segpic, const Picture *backg);
Picture *findpic(const char *name, const char *const *dirs, int16_t ndirs, bool tile);
