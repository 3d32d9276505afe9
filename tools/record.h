// record.h - animated GIFs of the programs, run on the simulated PC.
//
// The program sees one sample of the path (trailpath.h) a frame: its button
// test and the position reads of that frame all answer the same sample. A
// click ends the program before that frame.
// After the last frame the recorder clicks and lets go, so the program ends
// as a user would end it.
//
// The program is an entry of the programs' table (programs.h), which says
// how many status reads each of its frames makes.
//
//   record(rec, out, &made, &err) runs the program along the path and writes
//                                 the frames it shows to out as a looping GIF
//                                 through the simulated PC's palette, rows
//                                 repeated for the 4:3 shape of the screen:
//                                 320*scale x 240*scale. made is the number
//                                 of frames written; out appears only whole.
//                                 With rec.crc, out gets instead one line a
//                                 frame: the CRC-32 of the 64000 bytes of
//                                 video memory (8 lower-case hex digits), as
//                                 the DOS check build writes them
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "programs.h"
#include "trailpath.h"

struct recording {
    const programtype *prog = nullptr;
    std::vector<pathpoint> path;
    bool cyclic = false; // the path repeats; otherwise its last sample holds
    long frames = 0;     // frames to record
    long skip = 0;       // frames run before recording starts
    // With a repeating path: skip instead the whole loops after which the
    // recording's last frame leads back to its first most smoothly.
    bool settle = false;
    int scale = 1;
    int delay = 4;    // hundredths of a second each frame is shown
    bool crc = false; // checksum lines instead of a GIF
};

bool record(const recording &rec, const char *out, long *made, std::string *err);
