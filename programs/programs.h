// programs.h - the table of the programs, for what runs them whole on the
// simulated PC (trailrec, the web frames, the soak).
//
//   programs[], NPROGRAMS  every program of the build, in the order of
//                          TRAILS_PROGRAMS (the top CMakeLists.txt)
//   findprogram(name)      the entry of that name, or null
//   programnames()         the names joined by '|', for a usage line
// An entry, programtype:
//   name        the program, its folder, and the prefix of its routines
//   main        the whole program, <name>main(): its exit status
//   pictures    the files it reads from the current directory (null ends
//               the list), those that trails_program was given
//   framereads  <name>reads(px, py, x, y): the status reads that one frame
//               makes, its button test included, when the pointer moves
//               from (px, py) to (x, y), in screen pixels
// Every program starts as these two do: after the mouse reset it reads x
// and y once each and waits for the buttons to be up (one read when they
// are), so its first button test is read STARTREADS.
//
// The table itself is made by CMake from TRAILS_PROGRAMS and the programs'
// trails_program calls (table.cpp.in), so a program of the build is one
// line there and a folder with <name>.h declaring <name>main and
// <name>reads.
#pragma once
#include <cstdint>
#include <string>

constexpr long STARTREADS = 3;

struct programtype {
    const char *name;
    int (*main)();
    const char *const *pictures;
    int (*framereads)(int16_t px, int16_t py, int16_t x, int16_t y);
};

extern const programtype programs[];
extern const int NPROGRAMS;

const programtype *findprogram(const char *name);
std::string programnames();
