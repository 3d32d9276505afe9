/*
 * Turns a program's command line into an options record, then either answers it on the spot or
 * hands the window choices to the platform. One pass over the arguments fills the record and
 * remembers a bad value without stopping, so a later --help still wins. The caller goes on only
 * when startoptions returns true; on false it exits with the status left for it.
 */
#include "options.h"

#include <cstdio>

#include "endstdout.h"
#include "platform.h"

namespace {

const char SCALEWANTS[] = "--scale needs a whole number from 1 to 16";
static_assert(SCALEMOST == 16, "the message names the largest scale");

// Whether `a` begins with `prefix`, and what follows it. (By hand: the DOS
// runtime has no string routines beyond the memory ones.)
bool begins(const char *a, const char *prefix, const char **rest)
{
    // An `a` shorter than the prefix stops here too: its terminating zero differs from the prefix
    // character, so nothing past its end is read.
    for (; *prefix; a++, prefix++)
        if (*a != *prefix)
            return false;
    *rest = a;
    return true;
}

bool same(const char *a, const char *b)
{
    const char *rest;
    return begins(a, b, &rest) && *rest == '\0';
}

// N of --scale: plain decimal digits making 1..SCALEMOST, else 0.
int16_t scalevalue(const char *text)
{
    if (!text || *text == '\0')
        return 0;
    int v = 0;
    for (; *text; text++) {
        if (*text < '0' || *text > '9')
            return 0;
        v = v * 10 + (*text - '0');
        // Tested at each digit, so v is at most 16 before the next multiplication and a long
        // number cannot overflow: "170" is refused at its 7. Leading zeros pass ("007" gives 7),
        // and "0" gives 0, the same answer as a bad value.
        if (v > SCALEMOST)
            return 0;
    }
    return static_cast<int16_t>(v);
}

void printusage(const char *program, const char *summary)
{
    std::printf("Usage: %s [--fullscreen] [--scale N] [--crt | --no-crt]\n"
                "%s\n"
                "\n"
                "  --fullscreen  start in fullscreen\n"
                "  --scale N     start with a window of N x 320x240 (1 to %d)\n"
                "  --crt         scanlines and a light mask over the picture; --no-crt: none\n"
                "  -h, --help    show this help and exit\n"
                "  --version     show the version and exit\n"
                "Other arguments are ignored; an unknown option is warned about.\n",
                program, summary, SCALEMOST);
    window_help(program);
}

void warnunknown(const char *program, const optionstype &opts)
{
    // The count can exceed the array, so it is capped before indexing: 10 unknown options give 8
    // named warnings and one line for 2 more.
    const int16_t kept = opts.unknowns < UNKNOWNKEPT ? opts.unknowns : UNKNOWNKEPT;
    for (int16_t i = 0; i < kept; i++)
        std::fprintf(stderr, "%s: ignoring unknown option %s\n", program, opts.unknown[i]);
    if (opts.unknowns > kept)
        std::fprintf(stderr, "%s: ignoring %d more unknown options\n", program, opts.unknowns - kept);
}

} // namespace

const char *readoptions(int argc, const char *const *argv, optionstype *opts)
{
    *opts = {};
    // Clearing left 0 here, which would read as --no-crt.
    opts->crt = -1;
    const char *bad = nullptr;
    bool ended = false; // past `--`
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i], *value = nullptr;
        if (ended || a[0] != '-' || a[1] == '\0') {
            continue; // an argument, ignored
        } else if (same(a, "--")) {
            ended = true;
        } else if (same(a, "--help") || same(a, "-h")) {
            opts->help = true;
        } else if (same(a, "--version")) {
            opts->version = true;
        } else if (same(a, "--fullscreen")) {
            opts->fullscreen = true;
        } else if (same(a, "--crt") || same(a, "--no-crt")) {
            opts->crt = same(a, "--crt") ? 1 : 0;
        } else if (same(a, "--scale") || begins(a, "--scale=", &value)) {
            // The separate form takes the next argument whatever it looks like, so "--scale --crt"
            // is a bad scale and leaves crt alone. As the last argument it leaves value null,
            // which scalevalue turns into 0.
            if (same(a, "--scale"))
                value = i + 1 < argc ? argv[++i] : nullptr;
            opts->scale = scalevalue(value);
            if (!opts->scale)
                bad = SCALEWANTS;
        } else {
            if (opts->unknowns < UNKNOWNKEPT)
                opts->unknown[opts->unknowns] = a;
            opts->unknowns++;
        }
    }
    return bad;
}

bool startoptions(int argc, const char *const *argv, const char *program, const char *summary, int *status)
{
    optionstype opts;
    const char *bad = readoptions(argc, argv, &opts);
    *status = 0;
    // Help goes before version, and both before a bad value, so "--scale 99 --help" prints the
    // usage with status 0.
    if (opts.help) {
        printusage(program, summary);
        *status = endstdout(program, 0);
    } else if (opts.version) {
        std::printf("%s %s\n", program, TRAILS_VERSION);
        *status = endstdout(program, 0);
    } else if (bad) {
        std::fprintf(stderr, "%s: %s\n", program, bad);
        *status = 2;
    } else {
        warnunknown(program, opts);
        window_setup(opts.fullscreen, opts.scale, opts.crt);
        return true;
    }
    return false;
}
