// bench_frame - whole frames: a beadtrail frame built from the program's
// pieces (follow step, erase pass, draw pass, copy) with its own pictures,
// and a whole fintrail step of the real program on the simulated PC; the
// 64000-byte memcpy beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "beadtrail.h"
#include "chain.h"
#include "erase.h"
#include "rotcorners.h"
#include "fintrail.h"
#include "frame.h"
#include "harness.h"
#include "peers.h"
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

// The program's link and background pictures, or the benchmark skipped.
struct picturestype {
    Picture *segpic, *backg;
};

bool loadpictures(benchmark::State &state, picturestype *p)
{
    p->segpic = loadpic("bead.pic");
    p->backg = loadpic("backg1.pic");
    if (p->segpic && p->backg)
        return true;
    state.SkipWithError("cannot load the beadtrail pictures");
    dos_free(p->segpic);
    dos_free(p->backg);
    return false;
}

void freepictures(const picturestype &p)
{
    dos_free(p.segpic);
    dos_free(p.backg);
}

// The program's frame (quick) or every step done afresh.
void beadtrailframe(benchmark::State &state, bool quick)
{
    picturestype pics;
    if (!loadpictures(state, &pics))
        return;
    const Picture *segpic = pics.segpic, *backg = pics.backg;
    const std::vector<pointtype> path = makepath(3);
    vmem = screenbuffer(0);
    segmenttype segment[numsegments];
    placechain(segment, path[0].x, path[0].y);
    erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, backg);
    frametype fr{};
    auto frame = [&](int f) {
        if (quick)
            quickframe(&fr, segment, path[f].x, path[f].y, segpic, backg);
        else
            showframe(segment, path[f].x, path[f].y, segpic, backg);
    };
    // One lap first, so that the chain trails the loop as it does later.
    for (int f = 0; f < NFRAMES; f++)
        frame(f);
    runframes(state, frame);
    freeframe(&fr);
    freepictures(pics);
}

// The passes of that frame by themselves, on the chain poses of its lap.
struct passtype {
    picturestype pics;
    segmenttype poses[NFRAMES][numsegments];
};

bool makepasses(benchmark::State &state, passtype *p)
{
    if (!loadpictures(state, &p->pics))
        return false;
    const std::vector<pointtype> path = makepath(3);
    segmenttype segment[numsegments];
    placechain(segment, path[0].x, path[0].y);
    for (int lap = 0; lap < 2; lap++)
        for (int f = 0; f < NFRAMES; f++) {
            followchain(segment, path[f].x, path[f].y);
            std::memcpy(p->poses[f], segment, sizeof segment);
        }
    vmem = screenbuffer(0);
    erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, p->pics.backg);
    return true;
}

void erasepass(benchmark::State &state)
{
    static passtype p;
    if (!makepasses(state, &p))
        return;
    const Picture *segpic = p.pics.segpic;
    runframes(state, [&](int f) {
        int16_t x1, y1, x2, y2;
        for (int16_t n = 1; n < numsegments; n++) {
            const segmenttype &s = p.poses[f][n];
            calcrotarea(static_cast<int16_t>(s.oldx), static_cast<int16_t>(s.oldy), segpic[0] >> 1, segpic[1] >> 1,
                        s.oldang, 1.0f, segpic, &x1, &y1, &x2, &y2);
            erase(x1, y1, x2, y2, 0, 0, p.pics.backg);
        }
    });
    freepictures(p.pics);
}

void drawpass(benchmark::State &state)
{
    static passtype p;
    if (!makepasses(state, &p))
        return;
    const Picture *segpic = p.pics.segpic;
    runframes(state, [&](int f) {
        for (int16_t n = numsegments - 1; n >= 1; n--) {
            const segmenttype &s = p.poses[f][n];
            rotput(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y), segpic[0] >> 1, segpic[1] >> 1, s.ang, 1.0f,
                   segpic, 4);
        }
    });
    freepictures(p.pics);
}

// The floor of that frame: the same follow step and copy, but the links'
// rectangles refilled by one memcpy per row from a screen already tiled,
// and the links drawn upright by a colour-keyed blit: a frame that turns
// nothing.
void floorframe(benchmark::State &state)
{
    picturestype pics;
    if (!loadpictures(state, &pics))
        return;
    const Picture *segpic = pics.segpic, *backg = pics.backg;
    const std::vector<pointtype> path = makepath(3);
    uint8_t *tiled = screenbuffer(1);
    vmem = tiled;
    erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, backg);
    vmem = screenbuffer(0);
    std::memcpy(vmem, tiled, SCREENSIZE);
    SDL_Surface *screen = surface8(vmem, SCREENW, SCREENH);
    SDL_Surface *link = picsurface(segpic, true);
    segmenttype segment[numsegments];
    placechain(segment, path[0].x, path[0].y);
    const int w = segpic[0], h = segpic[1];
    runframes(state, [&](int f) {
        followchain(segment, path[f].x, path[f].y);
        for (int16_t n = 1; n < numsegments; n++) {
            int16_t x1, y1, x2, y2;
            const segmenttype &s = segment[n];
            calcrotarea(static_cast<int16_t>(s.oldx), static_cast<int16_t>(s.oldy), w >> 1, h >> 1, s.oldang, 1.0f,
                        segpic, &x1, &y1, &x2, &y2);
            x1 = std::max<int16_t>(x1, 0);
            x2 = std::min<int16_t>(x2, SCREENW - 1);
            for (int y = std::max<int16_t>(y1, 0); y <= std::min<int16_t>(y2, SCREENH - 1) && x1 <= x2; y++)
                std::memcpy(vmem + y * SCREENW + x1, tiled + y * SCREENW + x1, static_cast<size_t>(x2 - x1 + 1));
        }
        for (int16_t n = numsegments - 1; n >= 1; n--) {
            SDL_Rect d = {static_cast<int>(segment[n].x) - (w >> 1), static_cast<int>(segment[n].y) - (h >> 1), w, h};
            SDL_BlitSurface(link, nullptr, screen, &d);
        }
        std::memcpy(mcgamem, vmem, SCREENSIZE);
    });
    SDL_FreeSurface(link);
    SDL_FreeSurface(screen);
    freepictures(pics);
}

// fintrail fills its fins through polygon, one span table allocation each,
// so the allocation count tells where the program is: the clock starts once
// the first chain is drawn, and each further NFINSTEP fills end one step.
// The pointer moves at every status read, so that every step draws.
benchmark::State *running;
long lastallocs;
bool ending;

mousestate finpointer(void *, long read)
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
    sim_source(finpointer, nullptr);
    fintrailmain();
    sim_source(nullptr, nullptr);
}

const ratiotype ratios[] = {
    {"beadtrail frame / memcpy 64000", "frame/beadtrail", "memcpy/64000", 0, 3},
    {"beadtrail frame, every step afresh / memcpy 64000", "frame/beadtrail/afresh", "memcpy/64000", 0, 0},
    {"beadtrail frame turning nothing / memcpy 64000", "frame/beadtrail/floor", "memcpy/64000", 0, 0},
    {"beadtrail erase pass / memcpy 64000", "frame/beadtrail/erase", "memcpy/64000", 0, 0},
    {"beadtrail draw pass / memcpy 64000", "frame/beadtrail/draw", "memcpy/64000", 0, 0},
    {"fintrail step / memcpy 64000", "frame/fintrail", "memcpy/64000", 0, 0},
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("frame/beadtrail", beadtrailframe, true);
    benchmark::RegisterBenchmark("frame/beadtrail/afresh", beadtrailframe, false);
    benchmark::RegisterBenchmark("frame/beadtrail/floor", floorframe);
    benchmark::RegisterBenchmark("frame/beadtrail/erase", erasepass);
    benchmark::RegisterBenchmark("frame/beadtrail/draw", drawpass);
    benchmark::RegisterBenchmark("frame/fintrail", fintrailstep);
    benchmark::RegisterBenchmark("memcpy/64000", copyscreen);
    return benchmain(argc, argv, ratios, static_cast<int>(std::size(ratios)));
}
