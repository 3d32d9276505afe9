// bench_frame - whole frames: a beadtrail frame built from the program's
// pieces (follow step, erase pass, draw pass, copy) with its own pictures,
// and a whole fintrail step of the real program on the simulated PC; the
// 64000-byte memcpy beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

#include "beadtrail.h"
#include "chain.h"
#include "erase.h"
#include "fintrail.h"
#include "harness.h"
#include "picture.h"
#include "platform.h"
#include "rotput.h"
#include "screen.h"
#include "simpc.h"
#include "workload.h"

namespace {

Picture *loadpic(const char *name)
{
    const std::string path = std::string(BENCH_PICDIR) + "/" + name;
    return loadptrpic(path.c_str());
}

void beadtrailframe(benchmark::State &state)
{
    Picture *segpic = loadpic("bead.pic"), *backg = loadpic("backg1.pic");
    if (!segpic || !backg) {
        state.SkipWithError("cannot load the beadtrail pictures");
        dos_free(segpic);
        dos_free(backg);
        return;
    }
    const std::vector<pointtype> path = makepath(3);
    vmem = screenbuffer(0);
    segmenttype segment[numsegments];
    placechain(segment, path[0].x, path[0].y);
    erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, backg);
    // One lap first, so that the chain trails the loop as it does later.
    for (int f = 0; f < NFRAMES; f++)
        showframe(segment, path[f].x, path[f].y, segpic, backg);
    runframes(state, [&](int f) { showframe(segment, path[f].x, path[f].y, segpic, backg); });
    dos_free(segpic);
    dos_free(backg);
}

// fintrail fills its fins through polygon, one span table allocation each,
// so the allocation count tells where the program is: the clock starts once
// the first chain is drawn, and each further NFINSTEP fills end one step.
// The pointer moves at every status read, so that every step draws.
benchmark::State *running;
long lastallocs;
bool ending;

mousestate finpointer(long read)
{
    const double t = 2 * 3.14159265358979323846 * static_cast<double>(read) / 512;
    const mousestate moving = {0, static_cast<int16_t>(2 * (160 + 130 * std::sin(t))),
                               static_cast<int16_t>(100 + 80 * std::sin(2 * t))};
    if (ending)
        return moving;
    if (sim_allocs() - lastallocs >= NFINS) {
        lastallocs = sim_allocs();
        if (!running->KeepRunning()) {
            ending = true;
            return {1, moving.x, moving.y};
        }
    }
    return moving;
}

void fintrailstep(benchmark::State &state)
{
    sim_boot();
    running = &state;
    lastallocs = 0;
    ending = false;
    sim_source(finpointer);
    fintrailmain();
    sim_source(nullptr);
}

const ratiotype ratios[] = {
    {"beadtrail frame / memcpy 64000", "frame/beadtrail", "memcpy/64000", 0, 4},
    {"fintrail step / memcpy 64000", "frame/fintrail", "memcpy/64000", 0, 0},
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("frame/beadtrail", beadtrailframe);
    benchmark::RegisterBenchmark("frame/fintrail", fintrailstep);
    benchmark::RegisterBenchmark("memcpy/64000", copyscreen);
    return benchmain(argc, argv, ratios, static_cast<int>(std::size(ratios)));
}
