// windowpeer - the least an SDL2 program does to show a 320x200 256-colour
// picture in a window, measured beside the programs (tests/window/
// measure.py): a palettised surface with the default palette, one
// streaming texture, one SDL_RenderCopy into the 4:3 box per present.
// It draws a 9x9 square at the pointer, shows a changed picture at most
// once per 60 Hz refresh, sleeps in SDL_WaitEvent otherwise, and ends at a
// click or a close. Window 960x720, titled "windowpeer".
#include <SDL.h>

#include <cstdio>

#include "vgapalette.h"

namespace {

constexpr int SCREENW = 320, SCREENH = 200;
constexpr Uint32 REFRESH = 16; // ms, with one more every third present

struct peertype {
    SDL_Window *win;
    SDL_Renderer *ren;
    SDL_Texture *tex;
    SDL_Surface *pic;  // 8-bit, the program's picture
    SDL_Surface *argb; // the same in 32 bits, uploaded to tex
};

bool open(peertype *p)
{
    p->win = SDL_CreateWindow("windowpeer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
    p->ren = p->win ? SDL_CreateRenderer(p->win, -1, 0) : nullptr;
    p->tex = p->ren ? SDL_CreateTexture(p->ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREENW, SCREENH)
                    : nullptr;
    p->pic = SDL_CreateRGBSurfaceWithFormat(0, SCREENW, SCREENH, 8, SDL_PIXELFORMAT_INDEX8);
    p->argb = SDL_CreateRGBSurfaceWithFormat(0, SCREENW, SCREENH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!p->tex || !p->pic || !p->argb)
        return false;
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) {
        uint8_t rgb[3];
        vgapalette(static_cast<uint8_t>(i), rgb);
        colours[i] = {widen6(rgb[0]), widen6(rgb[1]), widen6(rgb[2]), 255};
    }
    return SDL_SetPaletteColors(p->pic->format->palette, colours, 0, 256) == 0;
}

void draw(peertype *p, int x, int y, Uint8 colour)
{
    const SDL_Rect r = {x - 4, y - 4, 9, 9};
    SDL_FillRect(p->pic, &r, colour);
}

void present(peertype *p)
{
    SDL_BlitSurface(p->pic, nullptr, p->argb, nullptr);
    SDL_UpdateTexture(p->tex, nullptr, p->argb->pixels, p->argb->pitch);
    const SDL_Rect box = {0, 0, 960, 720};
    SDL_RenderClear(p->ren);
    SDL_RenderCopy(p->ren, p->tex, nullptr, &box);
    SDL_RenderPresent(p->ren);
}

} // namespace

int main(int, char **)
{
    peertype p = {};
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !open(&p)) {
        std::fprintf(stderr, "windowpeer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    int x = SCREENW / 2, y = SCREENH / 2;
    bool changed = true;
    Uint32 shown = 0, presents = 0;
    for (;;) {
        SDL_Event e;
        const Uint32 due = shown + REFRESH + (presents % 3 == 0);
        const Uint32 now = SDL_GetTicks();
        const bool got =
            changed ? SDL_WaitEventTimeout(&e, now < due ? static_cast<int>(due - now) : 0) : SDL_WaitEvent(&e);
        for (bool more = got; more; more = SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || e.type == SDL_MOUSEBUTTONDOWN) {
                SDL_Quit();
                return 0;
            }
            if (e.type == SDL_MOUSEMOTION) {
                draw(&p, x, y, 0);
                x = e.motion.x / 3;
                y = e.motion.y * 10 / 36;
                draw(&p, x, y, 40);
                changed = true;
            }
        }
        if (changed && SDL_TICKS_PASSED(SDL_GetTicks(), due)) {
            present(&p);
            shown = SDL_GetTicks();
            presents++;
            changed = false;
        }
    }
}
