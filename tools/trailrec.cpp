// trailrec - records beadtrail or fintrail as an animated GIF, run on the
// simulated PC along a pointer path.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "outfile.h"
#include "stdfds.h"
#include "record.h"
#include "screen.h"

namespace {

constexpr long STEPDEFAULT = 4; // pixels a frame: the fins' own spacing

// The stream is a parameter because --help prints this to standard output, while badargs() prints
// it to standard error after its message. programnames() fills the %s in the first line.
void printusage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: trailrec %s [--path circle|figure8|FILE] [--frames N] -o OUT.gif\n"
                 "                [--step N] [--scale K] [--skip N] [--delay CS]\n"
                 "       trailrec PROGRAM [--path ...] [--frames N] [--step N] [--skip N] --crc OUT\n"
                 "       trailrec --help | --version\n",
                 programnames().c_str());
}

// The leading line break leaves a blank line after the usage text, which run() prints first. The
// defaults named here are set in run(), apart from the step, which is STEPDEFAULT, so a change
// there has to be made here too.
const char help[] = "\n"
                    "Runs the program on a simulated PC whose pointer follows the path, one\n"
                    "sample a frame, and writes the frames it shows as a looping GIF in the\n"
                    "program's own palette, 320x240 times the scale (the 4:3 screen).\n"
                    "  --path    circle or figure8 (one loop in N frames; the default is\n"
                    "            circle), or a file of lines \"x y [buttons]\" in screen pixels\n"
                    "            (x 0..319, y 0..199); its points are joined by straight\n"
                    "            moves (--step), its last point holds, and a point with a\n"
                    "            button down ends the recording once reached. Blank lines and\n"
                    "            everything from a '#' to the end of its line are skipped.\n"
                    "            Name a file called circle as ./circle.\n"
                    "  --step    the most pixels the pointer moves a frame between a file's\n"
                    "            points (default 4); 0 takes each point as one frame\n"
                    "  --frames  frames to record, at most 100000 (default: 64 for a shape,\n"
                    "            the file's frames before its first click, less --skip)\n"
                    "  --skip    frames to run first without recording. Without it a shape\n"
                    "            first runs the whole loops that let the chain settle, so that\n"
                    "            the GIF loops smoothly\n"
                    "  --scale   1 to 8 (default 1)\n"
                    "  --delay   hundredths of a second a frame (default 4)\n"
                    "  -o        the GIF, - for standard output. A link is followed, a device\n"
                    "            or FIFO written as it is; a file appears whole or not at all\n"
                    "            and keeps its mode, owner and hard links.\n"
                    "  --crc     instead of the GIF, OUT gets one line a frame: the CRC-32 of\n"
                    "            the 64000 bytes of video memory after it, in 8 lower-case hex\n"
                    "            digits (the lines the DOS check build writes)\n"
                    "A line on standard error names the GIF written, its frames and size.\n"
                    "beadtrail finds bead.pic and backg1.pic as it always does: in the current\n"
                    "folder first, so a recording can show pictures of your own.\n";

// Returns the exit status for a bad command line, so that run() can report and leave in one
// statement. Status 1 is kept for a path or a recording that fails.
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
    // end == s means no digits were read, and a character left at end refuses input such as "12x".
    // A number too big for long comes back from strtol as LONG_MAX or LONG_MIN, which the range
    // test then refuses. -1 can mean failure only while lo is at least 0, as it is for each option
    // in run().
    return end != s && *end == 0 && v >= lo && v <= hi ? v : -1;
}

// The frames a file path gives: its samples before the first click, less
// those skipped, at least one.
long fileframes(const std::vector<pathpoint> &path, long skip)
{
    long n = 0;
    // Without a click the count stops at the path's end, so n is then the whole length.
    while (n < static_cast<long>(path.size()) && !path[static_cast<std::size_t>(n)].buttons)
        n++;
    // With the first click at index 50 and a skip of 10 this gives 40. With a skip of 50 or more
    // it gives 1.
    return n - skip > 1 ? n - skip : 1;
}

// A path file's points, joined at step pixels a frame.
bool filepath(const char *file, int step, std::vector<pathpoint> *path, std::string *err)
{
    std::vector<pathpoint> points;
    if (!readpath(file, &points, err)) {
        // A mistyped shape name arrives here as a file name, so the built-in names are added only
        // when no such file exists.
        if (access(file, F_OK) != 0)
            *err += " (the built-in paths are " + shapenames() + ")";
        return false;
    }
    // joinpath() is not given the file's name, so the name is put before its message here.
    if (!joinpath(points, step, path, err)) {
        *err = std::string(file) + ": " + *err;
        return false;
    }
    return true;
}

// The success line: the file, its frames (as pictures or checksums), its
// size.
void wrote(const char *out, long frames, int scale, bool crc)
{
    const bool piped = !std::strcmp(out, "-");
    struct stat st;
    std::string bytes;
    // The size is given only for a regular file. stat follows a link, so the size is that of the
    // file it leads to.
    if (!piped && stat(out, &st) == 0 && S_ISREG(st.st_mode))
        bytes = ", " + std::to_string(st.st_size) + " bytes";
    // The height is 3/4 of the width, multiplied before dividing to stay exact in integers: a
    // width of 320 gives 960 / 4 = 240, and scale 2 then makes 640x480.
    const std::string what =
        crc ? "as checksums" : "of " + std::to_string(SCREENW * scale) + "x" + std::to_string(SCREENW * 3 / 4 * scale);
    // This goes to standard error because standard output may be carrying the recording itself.
    std::fprintf(stderr, "trailrec: wrote %s: %ld frames %s%s\n", piped ? "standard output" : out, frames, what.c_str(),
                 bytes.c_str());
}

int run(int argc, char **argv)
{
    // Help and version count only as the sole argument. With more arguments, argv[1] is looked up
    // as a program name.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        printusage(stdout);
        std::printf("%s", help);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("trailrec %s\n", TRAILS_VERSION);
        return 0;
    }
    if (argc < 2)
        return badargs("no program given");
    recording rec;
    rec.prog = findprogram(argv[1]);
    if (!rec.prog)
        return badargs(std::string("unknown program '") + argv[1] + "'");
    const char *path = "circle";
    const char *out = nullptr;
    // frames 0 likewise means not given, which works because the table below refuses a 0 from the
    // user.
    long frames = 0, skip = -1, scale = 1, delay = 4, step = STEPDEFAULT; // skip -1: not given
    // Each entry points at the local variable its option sets, so a new numeric option needs only
    // a variable and a row here. Every lo must stay at 0 or above, since number() returns -1 for a
    // refused value.
    const struct {
        const char *name;
        long *value;
        long lo, hi;
    } numbers[] = {
        {"--frames", &frames, 1, MAXFRAMES}, {"--step", &step, 0, STEPMOST}, {"--skip", &skip, 0, 1000000},
        {"--scale", &scale, 1, 8},           {"--delay", &delay, 1, 65535},
    };
    // Options come in pairs of name and value. A numeric option or --path given twice keeps its
    // last value.
    for (int i = 2; i < argc; i += 2) {
        const std::string opt = argv[i];
        const auto *num =
            std::find_if(std::begin(numbers), std::end(numbers), [&opt](const auto &n) { return opt == n.name; });
        // Tested before the missing value, so that an unknown option at the end of the line is
        // reported as unknown.
        if (opt != "--path" && opt != "-o" && opt != "--crc" && num == std::end(numbers))
            return badargs("unknown option '" + opt + "'");
        if (i + 1 >= argc)
            return badargs(opt + " needs a value");
        const char *val = argv[i + 1];
        if (opt == "--path")
            path = val;
        else if (opt == "-o" || opt == "--crc") {
            // out doubles as the mark that -o or --crc has been seen, so a second one of either
            // kind is refused.
            if (out)
                return badargs("give one of -o and --crc, once");
            out = val;
            rec.crc = opt == "--crc";
        } else if ((*num->value = number(val, num->lo, num->hi)) < 0)
            return badargs(opt + " takes " + std::to_string(num->lo) + " to " + std::to_string(num->hi));
    }
    if (!out)
        return badargs("no output file: -o OUT.gif or --crc OUT");
    std::string err;
    // This waits until all options are read, since --frames and --step may follow --path. Shapes
    // are tried before files, so a shape's name never opens a file of that name. For a shape,
    // --frames sets the samples in the loop, not just how many are recorded.
    rec.cyclic = shapepath(path, frames ? frames : 64, &rec.path);
    if (!rec.cyclic && !filepath(path, static_cast<int>(step), &rec.path, &err)) {
        std::fprintf(stderr, "trailrec: %s\n", err.c_str());
        return 1;
    }
    rec.skip = skip < 0 ? 0 : skip;
    // Settling is asked for only without --skip; an explicit --skip 0 turns it off.
    rec.settle = skip < 0;
    // Needs rec.path and rec.skip set above. Without --frames a shape records its one loop, 64
    // frames.
    rec.frames = frames ? frames : rec.cyclic ? static_cast<long>(rec.path.size()) : fileframes(rec.path, rec.skip);
    rec.scale = static_cast<int>(scale);
    rec.delay = static_cast<int>(delay);
    long made = 0;
    if (!record(rec, out, &made, &err)) {
        std::fprintf(stderr, "trailrec: %s\n", err.c_str());
        return 1;
    }
    // Only a count the user asked for can be cut short by the path.
    if (frames && made < rec.frames)
        std::fprintf(stderr, "trailrec: the path clicks after %ld of %ld frames\n", made, rec.frames);
    // Reports made, the count record() gave back, as it can be lower than rec.frames.
    wrote(out, made, rec.scale, rec.crc);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    openstdfds();
    watchmemory("trailrec");
    // run() returns its status instead of exiting, so every outcome, errors included, passes
    // through endstdout() and its result becomes the exit status.
    return endstdout("trailrec", run(argc, argv));
}
