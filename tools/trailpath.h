// trailpath.h - pointer paths for recordings.
//
// A path is a list of pointer samples in screen pixels (x 0..319, y 0..199)
// with a button mask, one sample a frame; a sample with a button down is a
// click. A path has at most MAXFRAMES samples.
//
//   shapepath(name, n, &path)     "circle" or "figure8" as one loop of n
//                                 samples; false for another name
//   shapenames()                  "circle and figure8", for messages
//   readpath(file, &path, &err)   a path file: lines "x y [buttons]" with
//                                 blanks around them; blank lines and the
//                                 rest of a line from '#' are skipped. Lines
//                                 may be of any length, but what precedes
//                                 the '#' is short, and the file holds at
//                                 most PATHFILEMAX bytes
//   joinpath(points, step, &path, &err)
//                                 the points joined by straight moves of at
//                                 most step pixels a frame (each move split
//                                 evenly, rounded to whole pixels), a
//                                 point's buttons on its own sample only,
//                                 up to the first click; for step 0 the
//                                 points themselves, to the first click. False when that makes more
//                                 than MAXFRAMES samples
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr long MAXFRAMES = 100000;
constexpr long PATHFILEMAX = 64L << 20;
constexpr int STEPMOST = 320; // a --step that joins nothing on the screen

struct pathpoint {
    int16_t x;
    int16_t y;
    uint16_t buttons;
};

bool shapepath(const char *name, long n, std::vector<pathpoint> *path);
std::string shapenames();
bool readpath(const char *file, std::vector<pathpoint> *path, std::string *err);
bool joinpath(const std::vector<pathpoint> &points, int step, std::vector<pathpoint> *path, std::string *err);
