// webframes - the frames the simulated PC shows along a pointer path.
//
//   webframes PROGRAM X,Y ...
// runs PROGRAM (any of the programs' table, from the current directory,
// where it finds its pictures) on the simulated PC. The pointer rests at
// the centre, where the mouse reset leaves it, then at each X,Y (driver
// units, x 0..639, y 0..199) in turn, HOLD status reads each; then a click
// ends the program. Standard output: the DAC as the program left it (256
// registers of three 6-bit components), then for the centre and for each
// X,Y the 64000 bytes of video memory when the pointer moved on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "programs.h"
#include "simpc.h"

namespace {

constexpr long HOLD = 300; // reads at each place: beadtrail settles in a few frames
constexpr long PRESS = 50; // reads the ending click is held

struct walktype {
    std::vector<mousestate> path;
    std::vector<std::vector<uint8_t>> frames; // video memory when the pointer moved on
};

mousestate pointer(void *ctx, long read)
{
    const std::vector<mousestate> &path = static_cast<walktype *>(ctx)->path;
    const std::size_t at = static_cast<std::size_t>(read / HOLD);
    if (at < path.size())
        return path[at];
    const bool pressed = read < static_cast<long>(path.size()) * HOLD + PRESS;
    return {static_cast<uint16_t>(pressed ? 1 : 0), path.back().x, path.back().y};
}

void snapshot(void *ctx, long read)
{
    walktype &w = *static_cast<walktype *>(ctx);
    if ((read + 1) % HOLD == 0 && static_cast<std::size_t>(read / HOLD) < w.path.size())
        w.frames.emplace_back(vga_memory(), vga_memory() + 64000);
}

bool parsepoint(const char *text, mousestate *p)
{
    int x, y;
    char end;
    if (std::sscanf(text, "%d,%d%c", &x, &y, &end) != 2 || x < 0 || x > 639 || y < 0 || y > 199)
        return false;
    *p = {0, static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const programtype *prog = argc > 1 ? findprogram(argv[1]) : nullptr;
    if (!prog) {
        std::fprintf(stderr, "usage: webframes %s X,Y ...\n", programnames().c_str());
        return 2;
    }
    walktype w;
    std::vector<mousestate> &path = w.path;
    path.push_back({0, 320, 100});
    for (int i = 2; i < argc; i++) {
        mousestate p;
        if (!parsepoint(argv[i], &p)) {
            std::fprintf(stderr, "webframes: not a pointer place in 0..639,0..199: %s\n", argv[i]);
            return 2;
        }
        path.push_back(p);
    }
    sim_boot();
    sim_source(pointer, &w);
    sim_onread(snapshot, &w);
    prog->main();
    if (w.frames.size() != path.size()) {
        std::fprintf(stderr, "webframes: %s ended after %zu of %zu places\n", prog->name, w.frames.size(), path.size());
        return 1;
    }
    for (int i = 0; i < 256; i++)
        std::fwrite(sim_dac(static_cast<uint8_t>(i)), 1, 3, stdout);
    for (const std::vector<uint8_t> &f : w.frames)
        std::fwrite(f.data(), 1, f.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
