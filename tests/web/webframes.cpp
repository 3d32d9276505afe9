// webframes - the frames the simulated PC shows along a pointer path.
//
//   webframes PROGRAM X,Y ...
// runs PROGRAM (fintrail or beadtrail, from the current directory, where
// beadtrail finds its pictures) on the simulated PC. The pointer rests at
// the centre, where the mouse reset leaves it, then at each X,Y (driver
// units, x 0..639, y 0..199) in turn, HOLD status reads each; then a click
// ends the program. Standard output: the DAC as the program left it (256
// registers of three 6-bit components), then for the centre and for each
// X,Y the 64000 bytes of video memory when the pointer moved on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fintrail.h"
#include "simpc.h"
#ifdef WEBFRAMES_BEADTRAIL
#include "beadtrail.h"
#endif

namespace {

constexpr long HOLD = 300; // reads at each place: beadtrail settles in a few frames
constexpr long PRESS = 50; // reads the ending click is held

std::vector<mousestate> path;
std::vector<std::vector<uint8_t>> frames;

mousestate pointer(long read)
{
    const std::size_t at = static_cast<std::size_t>(read / HOLD);
    if (at < path.size())
        return path[at];
    const bool pressed = read < static_cast<long>(path.size()) * HOLD + PRESS;
    return {static_cast<uint16_t>(pressed ? 1 : 0), path.back().x, path.back().y};
}

void snapshot(long read)
{
    if ((read + 1) % HOLD == 0 && static_cast<std::size_t>(read / HOLD) < path.size())
        frames.emplace_back(vga_memory(), vga_memory() + 64000);
}

void runfintrail()
{
    fintrailmain();
}

#ifdef WEBFRAMES_BEADTRAIL
void runbeadtrail()
{
    beadtrailmain();
}
#endif

struct program {
    const char *name;
    void (*run)();
};

const program programs[] = {
    {"fintrail", runfintrail},
#ifdef WEBFRAMES_BEADTRAIL
    {"beadtrail", runbeadtrail},
#endif
};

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
    const program *prog = nullptr;
    for (const program &p : programs)
        if (argc > 1 && std::strcmp(argv[1], p.name) == 0)
            prog = &p;
    if (!prog) {
        std::fprintf(stderr, "usage: webframes fintrail|beadtrail X,Y ...\n");
        return 2;
    }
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
    sim_source(pointer);
    sim_onread(snapshot);
    prog->run();
    if (frames.size() != path.size()) {
        std::fprintf(stderr, "webframes: %s ended after %zu of %zu places\n", prog->name, frames.size(), path.size());
        return 1;
    }
    for (int i = 0; i < 256; i++)
        std::fwrite(sim_dac(static_cast<uint8_t>(i)), 1, 3, stdout);
    for (const std::vector<uint8_t> &f : frames)
        std::fwrite(f.data(), 1, f.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
