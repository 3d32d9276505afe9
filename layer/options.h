// options.h - the programs' command line.
//
// The programs know these options and ignore every other argument, as they
// always ignored their command line; an unknown one that looks like an
// option (it begins with `-`) earns one warning line, since it is most
// likely a misspelt one. After `--` nothing is an option.
//   --help, -h      the usage on stdout, status 0, nothing opened: the
//                   program's summary, the options, then the backend's
//                   part (window_help in platform.h)
//   --version       the version on stdout, status 0, nothing opened
//   --fullscreen    the window starts in fullscreen
//   --scale N       the window starts at N x 320x240 points, N 1..SCALEMOST
//                   (also --scale=N); without it the backend chooses
//   --crt, --no-crt the picture with the CRT look or without; without
//                   either the backend chooses
//
//   readoptions(argc, argv, &opts)
//       reads them into opts; null, or the message for a known option with
//       a bad value (--help and --version are still seen then). The first
//       UNKNOWNKEPT unknown options are kept in opts.unknown, all counted.
//   startoptions(argc, argv, program, summary, &status)
//       the start of a program's main: reads the options, prints the usage
//       (with the one-line `summary`), the version, or a bad value's
//       message on stderr, and then returns false with the exit status (0,
//       or 2 for a bad value); otherwise warns of the unknown options on
//       stderr, hands the window options to the platform (window_setup)
//       and returns true
//
//   if (!startoptions(argc, argv, "fintrail", "A chain of fins.", &status))
//       return status;
#pragma once
#include <cstdint>

constexpr int16_t SCALEMOST = 16;
constexpr int16_t UNKNOWNKEPT = 8;

struct optionstype {
    bool help;
    bool version;
    bool fullscreen;
    int16_t scale;                    // 0: not given
    int8_t crt;                       // 1 --crt, 0 --no-crt, -1 neither
    int16_t unknowns;                 // how many unknown options, of which the first
    const char *unknown[UNKNOWNKEPT]; // UNKNOWNKEPT are kept
};

const char *readoptions(int argc, const char *const *argv, optionstype *opts);
bool startoptions(int argc, const char *const *argv, const char *program, const char *summary, int *status);
