// bench_polygon - one fintrail step's fills: NFINSTEP triangles (each old
// fin painted over in colour 0, then the new one), ours beside the plain
// transcription and the peer fillers.
#include <SDL2/SDL.h>
#include <SDL2/SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw.h"
#include "harness.h"
#include "peers.h"
#include "screen.h"
#include "workload.h"

namespace {

using polygonfn = int8_t (*)(const int16_t *, const int16_t *, int16_t, uint8_t, WriteMode);

void drawstep(polygonfn fn, const std::vector<fintype> &fins, int f)
{
    const fintype *p = &fins[f * NFINSTEP];
    for (int i = 0; i < NFINSTEP; i++)
        fn(p[i].x, p[i].y, 3, p[i].colour, 0);
}

// Step 0 filled by polygon over a black target: what the others are
// compared with.
const uint8_t *oursstep0(const std::vector<fintype> &fins)
{
    // Buffer 1 keeps the expected picture apart from buffer 0, which the compared fillers draw
    // into.
    uint8_t *const target = screenbuffer(1);
    std::memset(target, 0, 64000);
    // The target in force before the call is kept and put back below, so a caller's `vmem`
    // survives.
    uint8_t *const keep = setvmem(target);
    drawstep(polygon, fins, 0);
    setvmem(keep);
    return target;
}

void ours(benchmark::State &state, polygonfn fn, double linklen)
{
    const std::vector<fintype> fins = makefins(linklen);
    const uint8_t *expect = oursstep0(fins);
    uint8_t *target = screenbuffer(0);
    // A step paints just its fins, so pixels left by an earlier benchmark would be counted in
    // diffpx.
    std::memset(target, 0, 64000);
    vmem = target;
    drawstep(fn, fins, 0);
    state.counters["diffpx"] = static_cast<double>(diffpixels8(expect, target));
    runframes(state, [&](int f) { drawstep(fn, fins, f); });
}

// A software renderer over a black 8-bit or 32-bit target.
struct softtarget {
    // The surface points into this vector, so it must not be resized while the surface lives.
    // Returning the struct by value is fine, since a moved vector keeps its heap block.
    std::vector<uint8_t> pixels;
    SDL_Surface *surface;
    SDL_Renderer *renderer;
};

softtarget newsofttarget(int bits)
{
    // One byte a pixel for 8 bits, four for 32: 64000 * (32 / 8) = 256000 bytes, all zero. For the
    // 8-bit target that is already colour index 0.
    softtarget t{std::vector<uint8_t>(64000 * (bits / 8)), nullptr, nullptr};
    t.surface = bits == 8 ? surface8(t.pixels.data(), 320, 200)
                          : SDL_CreateRGBSurfaceWithFormatFrom(t.pixels.data(), 320, 200, 32, 320 * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
    // Zeroed bytes would be transparent black, while `argb(0)` is opaque, so the 32-bit target is
    // filled with the real background value.
    if (bits == 32)
        SDL_FillRect(t.surface, nullptr, argb(0));
    t.renderer = SDL_CreateSoftwareRenderer(t.surface);
    return t;
}

long diffsoft(const uint8_t *expect, const softtarget &t, int bits)
{
    return bits == 8 ? diffpixels8(expect, t.pixels.data())
                     : diffpixels32(expect, reinterpret_cast<const uint32_t *>(t.pixels.data()));
}

// The renderer goes first because it draws into the surface. SDL does not free pixels it was
// handed, so they go with the vector.
void freesoft(softtarget &t)
{
    SDL_DestroyRenderer(t.renderer);
    SDL_FreeSurface(t.surface);
}

// Vertices at pixel centres, the peers' sampling points for our pixels.
float centre(int16_t v)
{
    return static_cast<float>(v) + 0.5f;
}

// SDL_RenderGeometry: the whole step as one list of coloured triangles.
void geometry(benchmark::State &state, int bits, double linklen)
{
    const std::vector<fintype> fins = makefins(linklen);
    const uint8_t *expect = oursstep0(fins);
    softtarget t = newsofttarget(bits);
    // Vertices are converted for all steps before timing, so the loop measures drawing and not
    // conversion. Fin i takes entries 3i to 3i + 2, so `fins` may hold at most NFRAMES * NFINSTEP
    // triangles.
    std::vector<SDL_Vertex> v(static_cast<size_t>(NFRAMES) * NFINSTEP * 3);
    for (size_t i = 0; i < fins.size(); i++) {
        const SDL_Color c = benchpalette()->colors[fins[i].colour];
        for (int k = 0; k < 3; k++)
            v[i * 3 + k] = {{centre(fins[i].x[k]), centre(fins[i].y[k])}, c, {0, 0}};
    }
    auto draw = [&](int f) {
        // Without an index list, each three consecutive vertices form one triangle, drawn in
        // order.
        SDL_RenderGeometry(t.renderer, nullptr, &v[static_cast<size_t>(f) * NFINSTEP * 3], NFINSTEP * 3, nullptr, 0);
        // SDL may queue render commands. The flush makes the filling happen inside the timed
        // iteration, and before the pixels are compared.
        SDL_RenderFlush(t.renderer);
    };
    // Step 0 is drawn once untimed, while the target is still black, to match what `expect` holds.
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffsoft(expect, t, bits));
    runframes(state, draw);
    freesoft(t);
}

// SDL2_gfx: one filled triangle call per fin, through the software renderer.
void trigon(benchmark::State &state, int bits, double linklen)
{
    const std::vector<fintype> fins = makefins(linklen);
    const uint8_t *expect = oursstep0(fins);
    softtarget t = newsofttarget(bits);
    std::vector<Uint32> colours(256);
    for (int i = 0; i < 256; i++) {
        const SDL_Color c = benchpalette()->colors[i];
        // SDL2_gfx takes the colour apart byte by byte in memory order red, green, blue, alpha, so
        // on a little-endian machine red is the lowest byte: red 5 with no green or blue gives
        // 0xff000005.
        colours[i] = 0xff000000u | static_cast<Uint32>(c.b) << 16 | static_cast<Uint32>(c.g) << 8 | c.r;
    }
    auto draw = [&](int f) {
        const fintype *p = &fins[f * NFINSTEP];
        for (int i = 0; i < NFINSTEP; i++)
            filledTrigonColor(t.renderer, p[i].x[0], p[i].y[0], p[i].x[1], p[i].y[1], p[i].x[2], p[i].y[2],
                              colours[p[i].colour]);
        SDL_RenderFlush(t.renderer);
    };
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffsoft(expect, t, bits));
    runframes(state, draw);
    freesoft(t);
}

// cairo without antialiasing on an 8-bit alpha surface: the alpha byte is
// the colour index.
void cairofill(benchmark::State &state, double linklen)
{
    const std::vector<fintype> fins = makefins(linklen);
    const uint8_t *expect = oursstep0(fins);
    uint8_t *target = screenbuffer(0);
    std::memset(target, 0, 64000);
    cairo_surface_t *surface = cairo_image_surface_create_for_data(target, CAIRO_FORMAT_A8, 320, 200, 320);
    cairo_t *cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // SOURCE replaces the covered pixels. With cairo's default OVER, colour 0 would be alpha 0 and
    // leave the old fin standing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    auto draw = [&](int f) {
        const fintype *p = &fins[f * NFINSTEP];
        for (int i = 0; i < NFINSTEP; i++) {
            // Dividing by 255 lets cairo scale back to the same byte: index 51 becomes alpha 0.2,
            // stored as 51.
            cairo_set_source_rgba(cr, 0, 0, 0, p[i].colour / 255.0);
            cairo_move_to(cr, centre(p[i].x[0]), centre(p[i].y[0]));
            cairo_line_to(cr, centre(p[i].x[1]), centre(p[i].y[1]));
            cairo_line_to(cr, centre(p[i].x[2]), centre(p[i].y[2]));
            cairo_close_path(cr);
            // Filling also clears the path, so the next triangle starts afresh.
            cairo_fill(cr);
        }
        // Pending drawing must reach `target` before it is read directly.
        cairo_surface_flush(surface);
    };
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffpixels8(expect, target));
    runframes(state, draw);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void registerall()
{
    for (int len : {4, 8, 16, 32}) {
        const std::string s = std::to_string(len);
        benchmark::RegisterBenchmark(("polygon/ours/" + s).c_str(), ours, polygon, len);
        // Lengths 8 and 32 time `polygon` alone; the peers run just for 4 and 16, the lengths the
        // ratios use.
        if (len != 4 && len != 16)
            continue;
        benchmark::RegisterBenchmark(("polygon/geometry32/" + s).c_str(), geometry, 32, len);
        benchmark::RegisterBenchmark(("polygon/geometry8/" + s).c_str(), geometry, 8, len);
        benchmark::RegisterBenchmark(("polygon/trigon32/" + s).c_str(), trigon, 32, len);
        benchmark::RegisterBenchmark(("polygon/trigon8/" + s).c_str(), trigon, 8, len);
        benchmark::RegisterBenchmark(("polygon/cairo/" + s).c_str(), cairofill, len);
    }
}

// The names must match the registered ones exactly, prefix plus length. The 3 in the `least`
// column asks that a peer take at least three times as long as `polygon` on fins of 4; rows with
// two zeros set no goal.
const ratiotype ratios[] = {
    {"SDL_RenderGeometry 32-bit / polygon, fins 4", "polygon/geometry32/4", "polygon/ours/4", 3, 0},
    {"SDL_RenderGeometry 8-bit / polygon, fins 4", "polygon/geometry8/4", "polygon/ours/4", 3, 0},
    {"SDL2_gfx filledTrigon 32-bit / polygon, fins 4", "polygon/trigon32/4", "polygon/ours/4", 3, 0},
    {"SDL2_gfx filledTrigon 8-bit / polygon, fins 4", "polygon/trigon8/4", "polygon/ours/4", 3, 0},
    {"cairo A8 / polygon, fins 4", "polygon/cairo/4", "polygon/ours/4", 3, 0},
    {"SDL_RenderGeometry 32-bit / polygon, fins 16", "polygon/geometry32/16", "polygon/ours/16", 0, 0},
    {"SDL2_gfx filledTrigon 32-bit / polygon, fins 16", "polygon/trigon32/16", "polygon/ours/16", 0, 0},
    {"cairo A8 / polygon, fins 16", "polygon/cairo/16", "polygon/ours/16", 0, 0},
};

} // namespace

int main(int argc, char **argv)
{
    registerall();
    return benchmain(argc, argv, ratios, static_cast<int>(std::size(ratios)));
}
