// bench_erase - one frame's background restore: the NLINKS rectangles that
// calcrotarea gives for the link sprites, refilled from a 32x32 tile; ours
// (erase, and refill from the tile laid over a screen once, as beadtrail's
// frame does) beside the plain transcription, the peers and memcpy of the
// same bytes.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "erase.h"
#include "harness.h"
#include "peers.h"
#include "screen.h"
#include "spriteref.h"
#include "workload.h"

namespace {

constexpr int TILE = 32;

const uint8_t *tile()
{
    static const std::vector<uint8_t> t = maketile(TILE);
    return t.data();
}

// The rectangles of the sprites of one size, and the same clamped to the
// screen (what the peers and the floors are given).
struct erasecase {
    std::vector<recttype> rects;
    std::vector<SDL_Rect> onscreen;
};

erasecase makecase(int size)
{
    const std::vector<uint8_t> pic = makesprite(size);
    erasecase c{makerects(makeposes(7), pic.data(), 1), {}};
    for (const recttype &r : c.rects) {
        const int x1 = std::clamp<int>(r.x1, 0, 319), x2 = std::clamp<int>(r.x2, 0, 319);
        const int y1 = std::clamp<int>(r.y1, 0, 199), y2 = std::clamp<int>(r.y2, 0, 199);
        c.onscreen.push_back({x1, y1, x2 - x1 + 1, y2 - y1 + 1});
    }
    return c;
}

// Frame 0 refilled by erase over a black target: what the others are
// compared with.
const uint8_t *oursframe0(const erasecase &c)
{
    uint8_t *const target = screenbuffer(1);
    std::memset(target, 0, 64000);
    uint8_t *const keep = setvmem(target);
    for (int i = 0; i < NLINKS; i++)
        erase(c.rects[i].x1, c.rects[i].y1, c.rects[i].x2, c.rects[i].y2, 0, 0, tile());
    setvmem(keep);
    return target;
}

// Runs `draw` on frame 0 over a black target, counts the pixels that
// differ from ours, then times it.
template <typename Draw> void compareandrun(benchmark::State &state, const erasecase &c, uint8_t *target, Draw draw)
{
    const uint8_t *expect = oursframe0(c);
    std::memset(target, 0, 64000);
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffpixels8(expect, target));
    runframes(state, draw);
}

using erasefn = void (*)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, const Picture *);

void ours(benchmark::State &state, erasefn fn, int size)
{
    const erasecase c = makecase(size);
    uint8_t *target = screenbuffer(0);
    vmem = target;
    long bytes = 0;
    for (int i = 0; i < NLINKS; i++)
        bytes += static_cast<long>(c.onscreen[i].w) * c.onscreen[i].h;
    state.counters["bytes"] = static_cast<double>(bytes);
    compareandrun(state, c, target, [&](int f) {
        const recttype *r = &c.rects[f * NLINKS];
        for (int i = 0; i < NLINKS; i++)
            fn(r[i].x1, r[i].y1, r[i].x2, r[i].y2, 0, 0, tile());
    });
}

// SDL: one 8-bit blit per piece of tile inside each rectangle.
void sdlblit(benchmark::State &state, int size)
{
    const erasecase c = makecase(size);
    uint8_t *target = screenbuffer(0);
    SDL_Surface *screen = surface8(target, 320, 200);
    SDL_Surface *src = picsurface(tile(), false);
    compareandrun(state, c, target, [&](int f) {
        const SDL_Rect *r = &c.onscreen[f * NLINKS];
        for (int i = 0; i < NLINKS; i++)
            for (int y = r[i].y; y < r[i].y + r[i].h; y = (y / TILE + 1) * TILE)
                for (int x = r[i].x; x < r[i].x + r[i].w; x = (x / TILE + 1) * TILE) {
                    const int w = std::min(TILE - x % TILE, r[i].x + r[i].w - x);
                    const int h = std::min(TILE - y % TILE, r[i].y + r[i].h - y);
                    SDL_Rect s = {x % TILE, y % TILE, w, h}, d = {x, y, w, h};
                    SDL_BlitSurface(src, &s, screen, &d);
                }
    });
    SDL_FreeSurface(src);
    SDL_FreeSurface(screen);
}

// pixman: the tile as a repeating 8-bit image, one SRC composite a rectangle.
void pixmanfill(benchmark::State &state, int size)
{
    const erasecase c = makecase(size);
    uint8_t *target = screenbuffer(0);
    pixman_image_t *src = pixman_image_create_bits(
        PIXMAN_a8, TILE, TILE, reinterpret_cast<uint32_t *>(const_cast<uint8_t *>(tile() + 2)), TILE);
    pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8, 320, 200, reinterpret_cast<uint32_t *>(target), 320);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
    compareandrun(state, c, target, [&](int f) {
        const SDL_Rect *r = &c.onscreen[f * NLINKS];
        for (int i = 0; i < NLINKS; i++)
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, r[i].x, r[i].y, 0, 0, r[i].x, r[i].y, r[i].w,
                                     r[i].h);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// The refill beadtrail's frame makes: the same rectangles copied by
// refill from the tile laid over a whole screen once.
void tiledrefill(benchmark::State &state, int size)
{
    const erasecase c = makecase(size);
    uint8_t *target = screenbuffer(0), *tiled = screenbuffer(2);
    tilescreen(tiled, tile());
    vmem = target;
    compareandrun(state, c, target, [&](int f) {
        const recttype *r = &c.rects[f * NLINKS];
        for (int i = 0; i < NLINKS; i++)
            refill(r[i].x1, r[i].y1, r[i].x2, r[i].y2, tiled);
    });
}

// Floor: the same rows copied with memcpy from a screen already tiled.
void rowcopy(benchmark::State &state, int size)
{
    const erasecase c = makecase(size);
    uint8_t *target = screenbuffer(0), *tiled = screenbuffer(2);
    tilescreen(tiled, tile());
    compareandrun(state, c, target, [&](int f) {
        const SDL_Rect *r = &c.onscreen[f * NLINKS];
        for (int i = 0; i < NLINKS; i++)
            for (int y = r[i].y; y < r[i].y + r[i].h; y++)
                std::memcpy(target + y * 320 + r[i].x, tiled + y * 320 + r[i].x, static_cast<size_t>(r[i].w));
    });
}

// Floor: one memcpy of as many bytes as the frame's rectangles hold.
void bytecopy(benchmark::State &state, int size)
{
    const erasecase c = makecase(size);
    std::vector<size_t> bytes(NFRAMES);
    for (int f = 0; f < NFRAMES; f++)
        for (int i = 0; i < NLINKS; i++)
            bytes[f] += static_cast<size_t>(c.onscreen[f * NLINKS + i].w) * c.onscreen[f * NLINKS + i].h;
    uint8_t *from = screenbuffer(2), *to = screenbuffer(0);
    tilescreen(from, tile());
    runframes(state, [&](int f) { std::memcpy(to, from, bytes[f]); });
}

void registerall()
{
    for (int size : {15, 32, 64}) {
        const std::string s = std::to_string(size);
        benchmark::RegisterBenchmark(("erase/ours/" + s).c_str(), ours, erase, size);
        benchmark::RegisterBenchmark(("erase/plain/" + s).c_str(), ours, referase, size);
        benchmark::RegisterBenchmark(("erase/tiled/" + s).c_str(), tiledrefill, size);
        benchmark::RegisterBenchmark(("erase/sdlblit/" + s).c_str(), sdlblit, size);
        benchmark::RegisterBenchmark(("erase/pixman/" + s).c_str(), pixmanfill, size);
        benchmark::RegisterBenchmark(("memcpy/rows/" + s).c_str(), rowcopy, size);
        benchmark::RegisterBenchmark(("memcpy/bytes/" + s).c_str(), bytecopy, size);
    }
}

const ratiotype ratios[] = {
    {"erase / memcpy of the same rows, 15x15 sprites", "erase/ours/15", "memcpy/rows/15", 0, 1.5},
    {"erase / one memcpy of as many bytes, 15x15", "erase/ours/15", "memcpy/bytes/15", 0, 3},
    {"refill from a tiled screen / one memcpy of as many bytes", "erase/tiled/15", "memcpy/bytes/15", 0, 3},
    {"refill from a tiled screen / memcpy of the same rows", "erase/tiled/15", "memcpy/rows/15", 0, 0},
    {"SDL sub-blits / erase, 15x15", "erase/sdlblit/15", "erase/ours/15", 0, 0},
    {"pixman repeat / erase, 15x15", "erase/pixman/15", "erase/ours/15", 0, 0},
    {"plain transcription / erase, 15x15", "erase/plain/15", "erase/ours/15", 0, 0},
    {"erase / memcpy of the same rows, 32x32 sprites", "erase/ours/32", "memcpy/rows/32", 0, 0},
    {"SDL sub-blits / erase, 32x32", "erase/sdlblit/32", "erase/ours/32", 0, 0},
    {"pixman repeat / erase, 32x32", "erase/pixman/32", "erase/ours/32", 0, 0},
    {"erase / memcpy of the same rows, 64x64 sprites", "erase/ours/64", "memcpy/rows/64", 0, 0},
};

} // namespace

int main(int argc, char **argv)
{
    registerall();
    return benchmain(argc, argv, ratios, static_cast<int>(std::size(ratios)));
}
