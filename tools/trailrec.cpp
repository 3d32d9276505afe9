// trailrec - records beadtrail or fintrail as an animated GIF, run on the
// simulated PC along a pointer path.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "record.h"

namespace {

void printusage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: trailrec %s [--path circle|figure8|FILE] [--frames N] -o OUT.gif\n"
                 "                [--scale K] [--skip N] [--delay CS]\n"
                 "       trailrec --help\n",
                 prognames().c_str());
}

const char help[] = "\n"
                    "Runs the program on a simulated PC whose pointer follows the path, one\n"
                    "sample a frame, and writes the frames it shows as a looping GIF in the\n"
                    "program's own palette, 320x240 times the scale (the 4:3 screen).\n"
                    "  --path    circle or figure8 (one loop in N frames; the default is\n"
                    "            circle), or a file of lines \"x y [buttons]\" in screen pixels\n"
                    "            (x 0..319, y 0..199); its last sample holds, and a sample\n"
                    "            with a button down ends the recording. Name a file called\n"
                    "            circle as ./circle.\n"
                    "  --frames  frames to record (default: 64 for a shape, the file's samples)\n"
                    "  --skip    frames to run first without recording (with a shape, a loop\n"
                    "            or two let the chain settle, so that the GIF loops smoothly)\n"
                    "  --scale   1 to 8 (default 1)\n"
                    "  --delay   hundredths of a second a frame (default 4)\n"
                    "beadtrail finds bead.pic and backg1.pic as it always does: in the current\n"
                    "folder first, so a recording can show pictures of your own.\n";

int badargs(const std::string &msg)
{
    std::fprintf(stderr, "trailrec: %s\n", msg.c_str());
    printusage(stderr);
    return 2;
}

// A whole decimal number in lo..hi, or -1.
long number(const char *s, long lo, long hi)
{
    char *end;
    const long v = std::strtol(s, &end, 10);
    return end != s && *end == 0 && v >= lo && v <= hi ? v : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        printusage(stdout);
        std::printf("%s", help);
        return 0;
    }
    if (argc < 2)
        return badargs("no program given");
    recording rec;
    rec.prog = findprog(argv[1]);
    if (!rec.prog)
        return badargs(std::string("unknown program '") + argv[1] + "'");
    const char *path = "circle";
    const char *out = nullptr;
    long frames = 0, skip = 0, scale = 1, delay = 4;
    const struct {
        const char *name;
        long *value;
        long lo, hi;
    } numbers[] = {
        {"--frames", &frames, 1, 100000},
        {"--skip", &skip, 0, 1000000},
        {"--scale", &scale, 1, 8},
        {"--delay", &delay, 1, 65535},
    };
    for (int i = 2; i < argc; i += 2) {
        const std::string opt = argv[i];
        if (i + 1 >= argc)
            return badargs(opt + " needs a value");
        const char *val = argv[i + 1];
        bool known = opt == "--path" || opt == "-o";
        if (opt == "--path")
            path = val;
        if (opt == "-o")
            out = val;
        for (const auto &n : numbers) {
            if (opt != n.name)
                continue;
            known = true;
            if ((*n.value = number(val, n.lo, n.hi)) < 0)
                return badargs(opt + " takes " + std::to_string(n.lo) + " to " + std::to_string(n.hi));
        }
        if (!known)
            return badargs("unknown option '" + opt + "'");
    }
    if (!out)
        return badargs("no output file: -o OUT.gif");
    std::string err;
    rec.cyclic = shapepath(path, frames ? frames : 64, &rec.path);
    if (!rec.cyclic && !readpath(path, &rec.path, &err)) {
        std::fprintf(stderr, "trailrec: %s\n", err.c_str());
        return 1;
    }
    rec.frames = frames ? frames : static_cast<long>(rec.path.size());
    rec.skip = skip;
    rec.scale = static_cast<int>(scale);
    rec.delay = static_cast<int>(delay);
    long made = 0;
    if (!record(rec, out, &made, &err)) {
        std::fprintf(stderr, "trailrec: %s\n", err.c_str());
        return 1;
    }
    if (made < rec.frames)
        std::fprintf(stderr, "trailrec: the path clicks after %ld of %ld frames\n", made, rec.frames);
    return 0;
}
