// options.h - the programs' command line.
//
// The programs know four options and ignore every other argument, as they
// always ignored their command line:
//   --help          the usage on stdout, status 0, nothing opened
//   --version       the version on stdout, status 0, nothing opened
//   --fullscreen    the window starts in fullscreen
//   --scale N       the window starts at N x 320x240 points, N 1..SCALEMOST
//                   (also --scale=N); without it the backend chooses
//
//   readoptions(argc, argv, &opts)
//       reads them into opts; null, or the message for a known option with
//       a bad value (--help and --version are still seen then)
//   startoptions(argc, argv, program, summary, &status)
//       the start of a program's main: reads the options, prints the usage
//       (with the one-line `summary`), the version, or a bad value's
//       message on stderr, and then returns false with the exit status (0,
//       or 2 for a bad value); otherwise hands the window options to the
//       platform (window_setup) and returns true
#pragma once
#include <cstdint>

constexpr int16_t SCALEMOST = 16;

struct optionstype {
    bool help;
    bool version;
    bool fullscreen;
    int16_t scale; // 0: not given
};

const char *readoptions(int argc, const char *const *argv, optionstype *opts);
bool startoptions(int argc, const char *const *argv, const char *program, const char *summary, int *status);
