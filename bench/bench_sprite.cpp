// bench_sprite - one frame's link sprites: NLINKS turned pictures in mode 4,
// ours beside the plain transcription, the peers and the unrotated blit.
#include <SDL2/SDL.h>
#include <SDL2/SDL2_rotozoom.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "peers.h"
#include "rotput.h"
#include "screen.h"
#include "spriteref.h"
#include "workload.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The picture's first two bytes are its width and height, as drawframe and the peers read them.
struct spritecase {
    std::vector<uint8_t> pic;
    std::vector<posetype> poses;
    float scale;
};

spritecase makecase(int size, float scale)
{
    return {makesprite(size), makeposes(7), scale};
}

const uint8_t *tile()
{
    // Built at the first call and kept until the program ends, so the pointer stays valid for
    // every caller.
    static const std::vector<uint8_t> t = maketile(32);
    return t.data();
}

// Clockwise degrees, as SDL takes them.
double degrees(float ang)
{
    // The angles are in radians: pi / 2 gives 90.
    return ang * 180.0 / pi;
}

using rotputfn = void (*)(int16_t, int16_t, int16_t, int16_t, float, float, const Picture *, WriteMode);

// Draws the NLINKS sprites of frame f in list order, so a later one covers an earlier one; the
// peers keep the same order. The point that lands on the pose is half the size rounded down, 7 for
// a picture 15 wide.
void drawframe(rotputfn fn, const spritecase &c, int f)
{
    const Picture *pic = c.pic.data();
    const posetype *p = &c.poses[f * NLINKS];
    for (int i = 0; i < NLINKS; i++)
        fn(p[i].x, p[i].y, pic[0] >> 1, pic[1] >> 1, p[i].ang, c.scale, pic, 4);
}

// Frame 0 drawn by rotput over the tiled background: what the others are
// compared with.
const uint8_t *oursframe0(const spritecase &c)
{
    // vmem is left on buffer 1 afterwards, so a caller that draws through vmem has to set it again
    // before its own drawing.
    uint8_t *target = screenbuffer(1);
    tilescreen(target, tile());
    vmem = target;
    drawframe(rotput, c, 0);
    return target;
}

void ours(benchmark::State &state, rotputfn fn, int size, float scale)
{
    const spritecase c = makecase(size, scale);
    const uint8_t *expect = oursframe0(c);
    uint8_t *target = screenbuffer(0);
    tilescreen(target, tile());
    // Has to come after oursframe0, which moved vmem to the buffer that expect points at;
    // otherwise the timed frames would draw over the reference.
    vmem = target;
    drawframe(fn, c, 0);
    // Taken after one frame only. The timed frames put no background back, so their sprites pile
    // up on the target.
    state.counters["diffpx"] = static_cast<double>(diffpixels8(expect, target));
    runframes(state, [&](int f) { drawframe(fn, c, f); });
}

// SDL2_gfx: a new turned 8-bit surface per sprite, then a keyed blit.
void rotozoom(benchmark::State &state, int size)
{
    const spritecase c = makecase(size, 1);
    const uint8_t *expect = oursframe0(c);
    uint8_t *target = screenbuffer(0);
    tilescreen(target, tile());
    SDL_Surface *screen = surface8(target, 320, 200);
    SDL_Surface *src = picsurface(c.pic.data(), true);
    auto draw = [&](int f) {
        const posetype *p = &c.poses[f * NLINKS];
        for (int i = 0; i < NLINKS; i++) {
            // rotozoom turns counter-clockwise.
            SDL_Surface *r = rotozoomSurfaceXY(src, -degrees(p[i].ang), c.scale, c.scale, SMOOTHING_OFF);
            // Each turned surface is new, so palette and key are set on it before the blit. Key 0
            // keeps its pixels of index 0 from covering the background.
            SDL_SetSurfacePalette(r, benchpalette());
            SDL_SetColorKey(r, SDL_TRUE, 0);
            // The turned surface is sized to hold the turned corners, so it is centred by its own
            // size and not the picture's: 21 wide at x 100 starts at 90.
            SDL_Rect d = {p[i].x - r->w / 2, p[i].y - r->h / 2, r->w, r->h};
            SDL_BlitSurface(r, nullptr, screen, &d);
            // Made and freed for each sprite, so the allocation is part of the time measured.
            SDL_FreeSurface(r);
        }
    };
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffpixels8(expect, target));
    runframes(state, draw);
    SDL_FreeSurface(src);
    SDL_FreeSurface(screen);
}

// The surface draws straight into pixels, so the vector must outlive it. Returning the struct
// moves the vector and keeps the address.
struct target32 {
    std::vector<uint32_t> pixels;
    SDL_Surface *surface;
};

target32 newtarget32()
{
    target32 t{std::vector<uint32_t>(64000), nullptr};
    // The tile is laid in 8 bits and then widened, so that the background matches the one under
    // oursframe0 and diffpx counts sprite pixels only.
    std::vector<uint8_t> bg(64000);
    tilescreen(bg.data(), tile());
    widen(bg.data(), t.pixels.data(), 64000);
    t.surface = SDL_CreateRGBSurfaceWithFormatFrom(t.pixels.data(), 320, 200, 32, 320 * 4, SDL_PIXELFORMAT_ARGB8888);
    return t;
}

// SDL's software renderer: 32-bit only, colour key turned into alpha.
void renderex(benchmark::State &state, int size)
{
    const spritecase c = makecase(size, 1);
    const uint8_t *expect = oursframe0(c);
    target32 t = newtarget32();
    SDL_Renderer *renderer = SDL_CreateSoftwareRenderer(t.surface);
    SDL_Surface *src = picsurface(c.pic.data(), true);
    SDL_Texture *tex = SDL_CreateTextureFromSurface(renderer, src);
    // Nearest sampling keeps to the picture's own colours; blended ones would count as
    // differences.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    const int w = c.pic[0], h = c.pic[1], px = w >> 1, py = h >> 1;
    auto draw = [&](int f) {
        const posetype *p = &c.poses[f * NLINKS];
        for (int i = 0; i < NLINKS; i++) {
            // The rectangle is that of the upright sprite, and the pivot is measured from its
            // corner. At x 100 with a width of 15 it starts at 93, and pivot 7 brings the turn
            // back to 100.
            const SDL_Rect d = {p[i].x - px, p[i].y - py, w, h};
            const SDL_Point centre = {px, py};
            SDL_RenderCopyEx(renderer, tex, nullptr, &d, degrees(p[i].ang), &centre, SDL_FLIP_NONE);
        }
        // Runs the queued copies now, within the timed call and before the pixels are compared.
        SDL_RenderFlush(renderer);
    };
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffpixels32(expect, t.pixels.data()));
    runframes(state, draw);
    // The texture belongs to the renderer and the renderer draws on t.surface, so they are
    // released in that order.
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(src);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(t.surface);
}

// pixman: 32-bit, an affine transform per sprite, nearest sampling, OVER.
void pixmanput(benchmark::State &state, int size)
{
    const spritecase c = makecase(size, 1);
    const uint8_t *expect = oursframe0(c);
    target32 t = newtarget32();
    // pixman uses this memory in place, so spr has to live until src is released.
    std::vector<uint32_t> spr = keyedargb(c.pic.data());
    const int w = c.pic[0], h = c.pic[1], px = w >> 1, py = h >> 1;
    pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, spr.data(), w * 4);
    pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 320, 200, t.pixels.data(), 320 * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    auto draw = [&](int f) {
        const posetype *p = &c.poses[f * NLINKS];
        for (int i = 0; i < NLINKS; i++) {
            // Screen pixel centres back into the picture.
            const double co = std::cos(p[i].ang), si = std::sin(p[i].ang);
            // The matrix takes a screen point to a picture point, the turn backwards, and its last
            // column makes (cx, cy) land on (px, py). At pi / 2, co is 0 and si is 1, so the point
            // one below the centre reads the picture one to the right of its pivot: a clockwise
            // turn on a screen whose y grows downwards.
            const double cx = p[i].x + 0.5, cy = p[i].y + 0.5;
            pixman_transform_t m;
            pixman_transform_init_identity(&m);
            m.matrix[0][0] = pixman_double_to_fixed(co);
            m.matrix[0][1] = pixman_double_to_fixed(si);
            m.matrix[0][2] = pixman_double_to_fixed(px - co * cx - si * cy);
            m.matrix[1][0] = pixman_double_to_fixed(-si);
            m.matrix[1][1] = pixman_double_to_fixed(co);
            m.matrix[1][2] = pixman_double_to_fixed(py + si * cx - co * cy);
            // src is shared by all sprites, so its transform is set anew before each composite.
            pixman_image_set_transform(src, &m);
            const SDL_Rect b = bbox(p[i].x, p[i].y, w, h, px, py, p[i].ang, 1);
            // The box corner is passed as the source origin too, so that the transform gets screen
            // coordinates and not ones counted from the box. Box pixels that map outside the
            // picture are transparent there, and OVER leaves the background as it is.
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, b.x, b.y, 0, 0, b.x, b.y, b.w, b.h);
        }
    };
    draw(0);
    state.counters["diffpx"] = static_cast<double>(diffpixels32(expect, t.pixels.data()));
    runframes(state, draw);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SDL_FreeSurface(t.surface);
}

// The floor: the same sprites upright, one colour-keyed 8-bit blit each.
void keyedblit(benchmark::State &state, int size)
{
    // No diffpx here: upright sprites aren't meant to match the turned ones.
    const spritecase c = makecase(size, 1);
    uint8_t *target = screenbuffer(0);
    tilescreen(target, tile());
    SDL_Surface *screen = surface8(target, 320, 200);
    SDL_Surface *src = picsurface(c.pic.data(), true);
    const int px = c.pic[0] >> 1, py = c.pic[1] >> 1;
    runframes(state, [&](int f) {
        const posetype *p = &c.poses[f * NLINKS];
        for (int i = 0; i < NLINKS; i++) {
            // Built afresh for each blit, because SDL writes the clipped rectangle back into it.
            SDL_Rect d = {p[i].x - px, p[i].y - py, c.pic[0], c.pic[1]};
            SDL_BlitSurface(src, nullptr, screen, &d);
        }
    });
    SDL_FreeSurface(src);
    SDL_FreeSurface(screen);
}

void registerall()
{
    for (int size : {15, 32, 64, 128})
        benchmark::RegisterBenchmark(("rotput/ours/" + std::to_string(size)).c_str(), ours, rotput, size, 1.0f);
    // The cast gives the name scale2, where to_string of the float would give scale2.000000.
    for (float scale : {2.0f, 4.0f})
        benchmark::RegisterBenchmark(("rotput/ours/15/scale" + std::to_string(static_cast<int>(scale))).c_str(), ours,
                                     rotput, 15, scale);
    // The plain version, the peers and the keyed blit run at 15 and 32 only, the sizes the ratios
    // compare.
    for (int size : {15, 32}) {
        const std::string s = std::to_string(size);
        benchmark::RegisterBenchmark(("rotput/plain/" + s).c_str(), ours, refrotput, size, 1.0f);
        benchmark::RegisterBenchmark(("rotput/rotozoom/" + s).c_str(), rotozoom, size);
        benchmark::RegisterBenchmark(("rotput/renderex/" + s).c_str(), renderex, size);
        benchmark::RegisterBenchmark(("rotput/pixman/" + s).c_str(), pixmanput, size);
        benchmark::RegisterBenchmark(("blit/keyed/" + s).c_str(), keyedblit, size);
    }
    benchmark::RegisterBenchmark("memcpy/64000", copyscreen);
}

// Both names in a row must be spelled as registerall builds them.
const ratiotype ratios[] = {
    {"SDL2_gfx rotozoom / rotput, 15x15", "rotput/rotozoom/15", "rotput/ours/15", 8, 0},
    {"rotput / unrotated keyed blit, 15x15", "rotput/ours/15", "blit/keyed/15", 0, 2},
    {"SDL RenderCopyEx (32-bit) / rotput, 15x15", "rotput/renderex/15", "rotput/ours/15", 0, 0},
    {"pixman (32-bit) / rotput, 15x15", "rotput/pixman/15", "rotput/ours/15", 0, 0},
    {"plain transcription / rotput, 15x15", "rotput/plain/15", "rotput/ours/15", 0, 0},
    {"SDL2_gfx rotozoom / rotput, 32x32", "rotput/rotozoom/32", "rotput/ours/32", 0, 0},
    {"rotput / unrotated keyed blit, 32x32", "rotput/ours/32", "blit/keyed/32", 0, 0},
    {"SDL RenderCopyEx (32-bit) / rotput, 32x32", "rotput/renderex/32", "rotput/ours/32", 0, 0},
    {"pixman (32-bit) / rotput, 32x32", "rotput/pixman/32", "rotput/ours/32", 0, 0},
    {"plain transcription / rotput, 32x32", "rotput/plain/32", "rotput/ours/32", 0, 0},
};

} // namespace

int main(int argc, char **argv)
{
    // Runs have to be registered before benchmain is called, as it is given only the arguments and
    // the ratios.
    registerall();
    return benchmain(argc, argv, ratios, static_cast<int>(std::size(ratios)));
}
