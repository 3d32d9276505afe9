// simrun.cpp - a whole program on the simulated PC along a pointer path,
// its frames written as digests: linked into a program's own sources
// (trails_program's <name>-sim) with -Wl,--wrap=main, it starts the
// simulated PC before the program's main.
//
//   TRAILS_PATH=path.txt TRAILS_FRAMES=frames.txt [TRAILS_READS=3]
//   [TRAILS_PICTURE=last.ppm] ./dots-sim
//
// path.txt holds one pointer sample a frame, lines "x y" in screen pixels
// (x 0..319, y 0..199); '#' starts a comment. The program is taken to start
// as every program of the layer does (after the mouse reset it reads x and
// y once each and waits for the buttons to be up, so that its first button
// test is the fourth status read) and then to make TRAILS_READS status
// reads a frame, its button test first. Until the first button test the
// pointer is at the centre, where the mouse reset leaves it; from there on
// sample k is answered for frame k; after the last one a click ends the
// program.
// frames.txt gets one line a button test: the CRC-32 of the 64000 bytes of
// video memory there, as 8 lower-case hex digits; the first line is the
// picture before any sample was seen, then one after each sample's frame.
// TRAILS_PICTURE gets the last of those pictures as a 320x200 PPM, through
// the DAC with its 6-bit components widened to 8 bits.
// Failure: a missing or bad path (a line that is not two numbers in
// range), a file that cannot be written, or a program that keeps running
// after the click each end the process with one line on stderr and exit
// status 2 (bad input) or 1; the program's own status otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crc32.h"
#include "simpc.h"

namespace {

constexpr long FIRSTTEST = 3;   // reads before the first button test
constexpr long ENDREADS = 1000; // reads after the click within which it ends
constexpr long MOSTSAMPLES = 1000000;

struct runtype {
    std::vector<mousestate> path;
    long reads = 3;
    long frame = 0;  // frames begun
    long click = -1; // the read of the click, once given
    std::FILE *frames = nullptr;
    const char *picture = nullptr;
};

runtype run;

[[noreturn]] void quit(int status, const char *what, const char *detail)
{
    std::fprintf(stderr, "simrun: %s%s\n", what, detail);
    std::exit(status);
}

void readpath(const char *name)
{
    std::FILE *f = std::fopen(name, "r");
    if (!f)
        quit(2, "cannot read the path ", name);
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (char *hash = std::strchr(line, '#'))
            *hash = '\0';
        int x, y;
        char rest;
        const int got = std::sscanf(line, "%d %d %c", &x, &y, &rest);
        if (got == EOF)
            continue;
        if (got != 2 || x < 0 || x >= SCREENW || y < 0 || y >= SCREENH ||
            static_cast<long>(run.path.size()) >= MOSTSAMPLES) {
            std::fclose(f);
            quit(2, "not a sample \"x y\" in screen pixels: ", line);
        }
        run.path.push_back({0, static_cast<int16_t>(2 * x), static_cast<int16_t>(y)});
    }
    std::fclose(f);
    if (run.path.empty())
        quit(2, "no samples in the path ", name);
}

void writepicture()
{
    std::FILE *f = std::fopen(run.picture, "wb");
    bool ok = f && std::fprintf(f, "P6\n%d %d\n255\n", SCREENW, SCREENH) > 0;
    const uint8_t *v = vga_memory();
    for (int i = 0; ok && i < SCREENSIZE; i++) {
        const uint8_t *c = sim_dac(v[i]);
        const uint8_t rgb[3] = {static_cast<uint8_t>(c[0] << 2 | c[0] >> 4),
                                static_cast<uint8_t>(c[1] << 2 | c[1] >> 4),
                                static_cast<uint8_t>(c[2] << 2 | c[2] >> 4)};
        ok = std::fwrite(rgb, 1, 3, f) == 3;
    }
    if (!f || std::fclose(f) != 0 || !ok)
        quit(1, "cannot write ", run.picture);
}

// The sample of the frame begun last; before the first, the pointer where
// the mouse reset leaves it.
mousestate sample()
{
    const long n = static_cast<long>(run.path.size());
    if (run.frame < 1)
        return {0, SCREENW, SCREENH / 2};
    return run.path[static_cast<std::size_t>(run.frame > n ? n - 1 : run.frame - 1)];
}

mousestate pointer(void *, long read)
{
    if (run.click >= 0) {
        if (read > run.click + ENDREADS)
            quit(1, "the program kept running after the click", "");
        return sample();
    }
    if (read < FIRSTTEST || (read - FIRSTTEST) % run.reads != 0)
        return sample();
    // A button test: the picture of the frame before it is complete.
    if (std::fprintf(run.frames, "%08x\n", static_cast<unsigned>(crc32(vga_memory(), SCREENSIZE))) < 0)
        quit(1, "cannot write the frames", "");
    if (run.frame == static_cast<long>(run.path.size())) {
        if (run.picture)
            writepicture();
        run.click = read;
        const mousestate at = sample();
        return {1, at.x, at.y};
    }
    run.frame++;
    return sample();
}

} // namespace

// The program's main, wrapped (linked with -Wl,--wrap=main): the path read
// and the simulated PC booted with it before the program starts, the
// digests' file closed after it returns.
extern "C" int __real_main(int argc, char **argv);

extern "C" int __wrap_main(int argc, char **argv)
{
    const char *path = std::getenv("TRAILS_PATH"), *frames = std::getenv("TRAILS_FRAMES");
    const char *reads = std::getenv("TRAILS_READS");
    if (!path || !frames)
        quit(2, "TRAILS_PATH (the pointer path) and TRAILS_FRAMES (the digests' file) must be set", "");
    if (reads) {
        run.reads = std::atol(reads);
        if (run.reads < 1 || run.reads > 1000)
            quit(2, "TRAILS_READS is not a number of reads from 1 to 1000: ", reads);
    }
    run.picture = std::getenv("TRAILS_PICTURE");
    readpath(path);
    run.frames = std::fopen(frames, "w");
    if (!run.frames)
        quit(1, "cannot write ", frames);
    sim_boot();
    sim_source(pointer, nullptr);
    const int status = __real_main(argc, argv);
    if (std::fclose(run.frames) != 0)
        quit(1, "cannot write ", frames);
    return status;
}
