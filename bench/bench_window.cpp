// bench_window - one picture of the window where rendering is in software:
// the 320x200 picture scaled to the 4:3 box on the processor (cpuscale,
// both stages in one pass) beside its plain twin (the two stages made for
// real, ref/scaleref), SDL's own scaling of the same picture (the 8-bit
// surface blitted to 32 bits and that blitted scaled to the box: one
// nearest stage, not as even) and memcpy of the box's bytes.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpuscale.h"
#include "harness.h"
#include "scaleref.h"
#include "vgapalette.h"
#include "windowmap.h"

namespace {

// The picture is 320x200 colour indices, row after row without padding, and pal maps each index to
// an opaque ARGB8888 pixel.
struct scenetype {
    std::vector<uint8_t> pic;
    uint32_t pal[256];
};

// Fins and bars of the default palette's colours, as the programs draw.
const scenetype &scene()
{
    // Built on the first call and then shared. Callers fetch it before their timed loop, so making
    // the picture is not measured.
    static const scenetype s = [] {
        scenetype t{std::vector<uint8_t>(64000), {}};
        // Indices stay within 32 to 62. At x = 100, y = 50 the sum is 100 / 9 + 50 / 6 = 11 + 8 =
        // 19, which gives index 51.
        for (int i = 0; i < 64000; i++)
            t.pic[i] = static_cast<uint8_t>(32 + (i % 320 / 9 + i / 320 / 6) % 31);
        for (int i = 0; i < 256; i++) {
            uint8_t rgb[3];
            vgapalette(static_cast<uint8_t>(i), rgb);
            t.pal[i] = 0xff000000u | static_cast<uint32_t>(widen6(rgb[0])) << 16 |
                       static_cast<uint32_t>(widen6(rgb[1])) << 8 | widen6(rgb[2]);
        }
        return t;
    }();
    return s;
}

// Setup and one check against the reference come before the loop, so only scaledraw is timed.
void ours(benchmark::State &state, int w, int h)
{
    const scenetype &s = scene();
    scaletype sc;
    // A run skipped here carries an error, so the reporter records no median for it and its ratios
    // drop out of the table.
    if (!scalemake(&sc, sharpfactor({0, 0, w, h}), w, h, {0, 0, w, h})) {
        state.SkipWithError("no memory");
        return;
    }
    // Rows are exactly 4 * w bytes apart, which lets the whole vector be compared with the
    // reference in one step.
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    scaledraw(&sc, s.pic.data(), s.pal, reinterpret_cast<uint8_t *>(out.data()), 4 * w, 0, h);
    const auto want = scaleref(s.pic.data(), s.pal, sharpfactor({0, 0, w, h}), w, h);
    // The counter is a flag: 0 when both pictures are identical, 1 when one or more pixels differ.
    state.counters["diffpx"] = static_cast<double>(out != want);
    for (auto _ : state) {
        scaledraw(&sc, s.pic.data(), s.pal, reinterpret_cast<uint8_t *>(out.data()), 4 * w, 0, h);
        // Makes the compiler treat the pixels as read, so the drawing cannot be dropped as dead
        // stores.
        benchmark::ClobberMemory();
    }
    scalefree(&sc);
}

// scaleref returns a new vector each time, so allocating and freeing the result is part of this
// figure.
void plain(benchmark::State &state, int w, int h)
{
    const scenetype &s = scene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scaleref(s.pic.data(), s.pal, sharpfactor({0, 0, w, h}), w, h));
}

void sdlscaled(benchmark::State &state, int w, int h)
{
    const scenetype &s = scene();
    SDL_Surface *pic = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface *wide = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface *box = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Color colours[256];
    // Undoes the packing of scene(): red from bits 16 to 23, green from 8 to 15, blue from 0 to 7,
    // the casts cutting off the rest.
    for (int i = 0; i < 256; i++)
        colours[i] = {static_cast<Uint8>(s.pal[i] >> 16), static_cast<Uint8>(s.pal[i] >> 8),
                      static_cast<Uint8>(s.pal[i]), 255};
    // A new indexed surface starts with an all-white palette, so the colours have to be in place
    // before the first blit.
    SDL_SetPaletteColors(pic->format->palette, colours, 0, 256);
    std::memcpy(pic->pixels, s.pic.data(), 64000); // pitch 320
    for (auto _ : state) {
        // The conversion to 32 bits stays inside the loop because ours also looks up the palette
        // for every frame.
        SDL_BlitSurface(pic, nullptr, wide, nullptr);
        SDL_BlitScaled(wide, nullptr, box, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(box);
    SDL_FreeSurface(wide);
    SDL_FreeSurface(pic);
}

void boxcopy(benchmark::State &state, int w, int h)
{
    // Filling both vectors touches their memory before timing starts. A 960x720 box is 691200
    // pixels, or 2764800 bytes per copy.
    std::vector<uint32_t> from(static_cast<size_t>(w) * h, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 4 * from.size());
        benchmark::ClobberMemory();
    }
}

void registerall()
{
    // The first element spells out the pair type so that the second can be plain braces. Both
    // sizes are 4:3.
    for (const auto &size : {std::pair<int, int>{960, 720}, {1920, 1440}}) {
        const std::string s = std::to_string(size.first) + "x" + std::to_string(size.second);
        // The names built here must match the strings in ratios exactly, since the medians are
        // looked up by name.
        benchmark::RegisterBenchmark(("window/ours/" + s).c_str(), ours, size.first, size.second);
        benchmark::RegisterBenchmark(("window/plain/" + s).c_str(), plain, size.first, size.second);
        benchmark::RegisterBenchmark(("window/sdlscaled/" + s).c_str(), sdlscaled, size.first, size.second);
        benchmark::RegisterBenchmark(("memcpy/box/" + s).c_str(), boxcopy, size.first, size.second);
    }
}

// Both goals are 0 in every row, so the ratios are printed without a verdict.
const ratiotype ratios[] = {
    {"scaled picture / memcpy of the box, 960x720", "window/ours/960x720", "memcpy/box/960x720", 0, 0},
    {"plain two stages / ours, 960x720", "window/plain/960x720", "window/ours/960x720", 0, 0},
    {"SDL blit and scaled blit / ours, 960x720", "window/sdlscaled/960x720", "window/ours/960x720", 0, 0},
    {"scaled picture / memcpy of the box, 1920x1440", "window/ours/1920x1440", "memcpy/box/1920x1440", 0, 0},
    {"SDL blit and scaled blit / ours, 1920x1440", "window/sdlscaled/1920x1440", "window/ours/1920x1440", 0, 0},
};

} // namespace

int main(int argc, char **argv)
{
    // Registration has to come first: benchmain runs whatever is registered by then.
    registerall();
    return benchmain(argc, argv, ratios, static_cast<int>(std::size(ratios)));
}
