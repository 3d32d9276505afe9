// sdlwindow.cpp - the window of the SDL backend (sdlwindow.h).
//
// Mode 13h opens a resizable window titled with the program's name that
// shows video memory through the DAC, 4:3 and letterboxed; any other mode
// closes it. On its way to the screen the picture passes through:
//   shown     video memory as last presented (8-bit colour indices), so
//             that a poll knows whether there is anything new to show;
//   argb      the DAC widened to 32-bit colours, looked up per pixel;
// then, where a graphics processor draws,
//   pic       a 320x200 streaming texture of those colours,
//   sharp     a target texture k times larger, drawn from pic with nearest
//             sampling (k the least whole factor covering the 4:3 box, and
//             no larger than a box filling the display needs), and drawn
//             into the box with linear filtering: cell edges stay sharp at
//             any size, each at most one pixel soft;
// or, where rendering is in software (an X server without DRI, a renderer
// that rasterises on the processor, or an address-space limit, under which
// GL drivers crash instead of failing), the same two stages folded into
// one pass on the processor (cpuscale.h), written straight into
//   surf      the window's own pixels, of which only the part the
//             displays show is drawn, and of that only the rows showing
//             changed picture rows are redrawn and sent to the display.
// With the CRT look (crt.h), its factors are multiplied over the box: on
// the processor into surf's rows as they are drawn, by the renderer from
// two thin textures stretched over the box (scan, one texel a box row;
// mask, one a box column). shown, and so every screenshot, stays as it is.
// A renderer chosen with SDL_RENDER_DRIVER is used as it is. Failing to
// get a window or any way of drawing into it ends the program with
// "<program>: cannot open a window: <reason>" and status 1 (sdlpc.cpp).
#include "sdlwindow.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>

#include "xwatch.h"

namespace {

constexpr std::size_t VIDEOROOM = 8u << 20; // address space the video's start may take

// Without SDL_VIDEODRIVER SDL falls back to an invisible offscreen window,
// where a program would spin unseen: only drivers that show something
// count, and Wayland only with a runtime directory to find it in.
bool showsdriver(const char *name)
{
    if (!std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") || !std::strcmp(name, "evdev"))
        return false;
    return std::strcmp(name, "wayland") != 0 || std::getenv("XDG_RUNTIME_DIR");
}

// Display size in drawable pixels, 0 x 0 when unknown.
void displaysize(const windowtype &win, int *w, int *h)
{
    SDL_Rect area;
    const int display = SDL_GetWindowDisplayIndex(win.win);
    *w = *h = 0;
    if (display >= 0 && SDL_GetDisplayBounds(display, &area) == 0 && win.winw > 0 && win.winh > 0) {
        *w = static_cast<int>(static_cast<int64_t>(area.w) * win.draww / win.winw);
        *h = static_cast<int>(static_cast<int64_t>(area.h) * win.drawh / win.winh);
    }
}

// A texture of n texels (across, or down), each a factor as a grey that
// multiplies what lies under it; null when it cannot be made.
SDL_Texture *factortexture(SDL_Renderer *ren, const uint16_t *f, int n, bool across)
{
    SDL_Texture *t =
        SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, across ? n : 1, across ? 1 : n);
    uint32_t *texels = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * static_cast<std::size_t>(n)));
    bool ok = t && texels;
    for (int i = 0; ok && i < n; i++) {
        const uint32_t v = f[i] > 255 ? 255 : f[i];
        texels[i] = 0xff000000u | v << 16 | v << 8 | v;
    }
    ok = ok && SDL_UpdateTexture(t, nullptr, texels, across ? 4 * n : 4) == 0 &&
         SDL_SetTextureBlendMode(t, SDL_BLENDMODE_MOD) == 0 && SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest) == 0;
    std::free(texels);
    if (!ok && t)
        SDL_DestroyTexture(t);
    return ok ? t : nullptr;
}

void dropcrt(windowtype *w)
{
    crtfree(&w->crtf);
    if (w->scan)
        SDL_DestroyTexture(w->scan);
    if (w->mask)
        SDL_DestroyTexture(w->mask);
    w->scan = w->mask = nullptr;
}

// The CRT look's textures for the box as it is now; without them the
// picture is shown plain.
void layoutcrt(windowtype *w)
{
    dropcrt(w);
    if (!w->crt || !crtmake(&w->crtf, w->box.w, w->box.h, {0, 0, w->box.w, w->box.h}))
        return;
    w->scan = factortexture(w->ren, w->crtf.rows, w->crtf.h, false);
    w->mask = factortexture(w->ren, w->crtf.cols, w->crtf.w, true);
    crtfree(&w->crtf);
}

// The sharp stage for the window as it is now. Without it the picture is
// still shown, only softer.
void layoutrenderer(windowtype *w)
{
    if (SDL_GetRendererOutputSize(w->ren, &w->draww, &w->drawh) != 0) {
        w->draww = w->winw;
        w->drawh = w->winh;
    }
    w->box = fitbox(w->draww, w->drawh);
    int dispw, disph;
    displaysize(*w, &dispw, &disph);
    int k = sharpcap(w->box, dispw, disph);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->ren, &info) == 0 && info.max_texture_width > 0) {
        const int most = SDL_min(info.max_texture_width / SCREENW, info.max_texture_height / SCREENH);
        k = SDL_max(1, SDL_min(k, most));
    }
    if (k != w->sharpk || !w->sharp) {
        if (w->sharp)
            SDL_DestroyTexture(w->sharp);
        w->sharp =
            SDL_CreateTexture(w->ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, SCREENW * k, SCREENH * k);
        if (w->sharp && SDL_SetTextureScaleMode(w->sharp, SDL_ScaleModeLinear) != 0) {
            SDL_DestroyTexture(w->sharp);
            w->sharp = nullptr;
        }
        w->sharpk = k;
    }
    layoutcrt(w);
}

// The part of the window the displays show, in pixels: a window larger
// than the display costs no more than the display. All of it where the
// window's place is not known (only X11 tells it).
SDL_Rect shownpart(const windowtype &w)
{
    const SDL_Rect all = {0, 0, w.draww, w.drawh};
    SDL_Rect screens = {0, 0, 0, 0}, part = {0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0)
            SDL_UnionRect(&screens, &b, &screens);
    }
    int x, y;
    SDL_GetWindowPosition(w.win, &x, &y);
    if (xsocket(w.win) < 0 || SDL_RectEmpty(&screens))
        return all;
    const SDL_Rect onscreen = {screens.x - x, screens.y - y, screens.w, screens.h};
    SDL_IntersectRect(&all, &onscreen, &part);
    return part;
}

// The window's surface at its new size, black where shown, and the taps
// for the part of its box shown; false with the reason set when there is
// no surface (nothing is shown then).
bool layoutsurface(windowtype *w)
{
    scalefree(&w->scale);
    dropcrt(w);
    w->draww = w->winw;
    w->drawh = w->winh;
    w->surf = SDL_GetWindowSurface(w->win);
    if (w->surf && w->surf->format->BytesPerPixel != 4) {
        SDL_SetError("the window's pixels have %d bits, not 32", w->surf->format->BitsPerPixel);
        w->surf = nullptr;
    }
    if (!w->surf)
        return false;
    w->draww = w->surf->w;
    w->drawh = w->surf->h;
    w->box = fitbox(w->draww, w->drawh);
    w->onscreen = shownpart(*w);
    const SDL_Rect box = {w->box.x, w->box.y, w->box.w, w->box.h};
    SDL_Rect part = {0, 0, 0, 0};
    SDL_IntersectRect(&box, &w->onscreen, &part);
    w->part = {part.x - w->box.x, part.y - w->box.y, part.w, part.h};
    const bool shown = part.w > 0 && part.h > 0;
    if (shown && !scalemake(&w->scale, sharpfactor(w->box), w->box.w, w->box.h, w->part))
        SDL_OutOfMemory();
    if (shown && w->crt && !crtmake(&w->crtf, w->box.w, w->box.h, w->part))
        w->crt = false; // without memory for it, the picture plain
    if ((shown && !w->scale.lines) || SDL_FillRect(w->surf, &w->onscreen, SDL_MapRGB(w->surf->format, 0, 0, 0)) != 0) {
        scalefree(&w->scale);
        w->surf = nullptr;
        return false;
    }
    w->whole = true;
    return true;
}

void closerenderer(windowtype *w)
{
    dropcrt(w);
    if (w->sharp)
        SDL_DestroyTexture(w->sharp);
    if (w->pic)
        SDL_DestroyTexture(w->pic);
    if (w->ren)
        SDL_DestroyRenderer(w->ren);
    w->sharp = w->pic = nullptr;
    w->ren = nullptr;
    w->sharpk = 0;
}

// Whether a renderer draws on the processor: SDL's own, or a GL driver
// that rasterises in software.
bool softwarerenderer(SDL_Renderer *ren)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE))
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    // The renderer's context is current: ask it for the driver's name.
    using getstringfn = const unsigned char *(*)(unsigned);
    const auto getstring = reinterpret_cast<getstringfn>(SDL_GL_GetProcAddress("glGetString"));
    const auto *name = getstring ? reinterpret_cast<const char *>(getstring(0x1f01)) : nullptr; // GL_RENDERER
    if (!name)
        return false;
    for (const char *soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, soft))
            return true;
    return false;
}

// A renderer (of SDL_CreateRenderer's flags) with its streaming texture;
// unless `any`, only one that draws on a graphics processor.
bool openrenderer(windowtype *w, bool any, Uint32 flags)
{
    w->ren = SDL_CreateRenderer(w->win, -1, flags);
    if (w->ren)
        w->pic = SDL_CreateTexture(w->ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREENW, SCREENH);
    if (w->pic && SDL_SetTextureScaleMode(w->pic, SDL_ScaleModeNearest) == 0 && (any || !softwarerenderer(w->ren)))
        return true;
    closerenderer(w);
    return false;
}

// The window's own pixels, filled on the processor. X11 would otherwise
// back the surface with a GL texture.
bool opensurface(windowtype *w)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_GetWindowSize(w->win, &w->winw, &w->winh);
    return layoutsurface(w);
}

// With an address-space limit, GL drivers crash instead of failing.
bool addresslimited()
{
    rlimit r;
    return getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY;
}

// A way to draw into the window: a renderer on a graphics processor, else
// the window's pixels, else any renderer (which a window of an unusual
// pixel format may still take), under a limit SDL's software one.
bool openpicture(windowtype *w)
{
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        return openrenderer(w, true, 0);
    const bool limited = addresslimited();
    if (!limited && xgpupossible(w->win) && openrenderer(w, false, 0))
        return true;
    if (opensurface(w))
        return true;
    const std::string reason = SDL_GetError(); // the telling one
    if (openrenderer(w, true, limited ? SDL_RENDERER_SOFTWARE : 0))
        return true;
    SDL_SetError("%s", reason.c_str());
    return false;
}

void place(SDL_Window *win, const SDL_Rect &r)
{
    SDL_SetWindowPosition(win, r.x, r.y);
    SDL_SetWindowSize(win, r.w, r.h);
}

void presentrenderer(windowtype *w, const uint8_t *shown, const uint32_t argb[256])
{
    void *pixels;
    int pitch;
    if (SDL_LockTexture(w->pic, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < SCREENH; y++) {
            auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
            for (int x = 0; x < SCREENW; x++)
                row[x] = argb[shown[y * SCREENW + x]];
        }
        SDL_UnlockTexture(w->pic);
    }
    SDL_Texture *drawn = w->pic;
    if (w->sharp && SDL_SetRenderTarget(w->ren, w->sharp) == 0) {
        if (SDL_RenderCopy(w->ren, w->pic, nullptr, nullptr) == 0)
            drawn = w->sharp;
        if (SDL_SetRenderTarget(w->ren, nullptr) != 0)
            return; // nothing drawn now could reach the window
    }
    const SDL_Rect dst = {w->box.x, w->box.y, w->box.w, w->box.h};
    if (SDL_SetRenderDrawColor(w->ren, 0, 0, 0, 255) != 0 || SDL_RenderClear(w->ren) != 0 ||
        SDL_RenderCopy(w->ren, drawn, nullptr, &dst) != 0)
        return;
    if (w->scan && w->mask) {
        SDL_RenderCopy(w->ren, w->scan, nullptr, &dst);
        SDL_RenderCopy(w->ren, w->mask, nullptr, &dst);
    }
    SDL_RenderPresent(w->ren);
}

// Box rows showing picture rows first..last are redrawn and sent.
void presentsurface(windowtype *w, const uint8_t *shown, const uint32_t argb[256], int first, int last)
{
    if (!w->surf || (SDL_MUSTLOCK(w->surf) && SDL_LockSurface(w->surf) != 0))
        return;
    int top = 0, bottom = 0;
    if (w->scale.lines) {
        uint32_t pal[256];
        for (int i = 0; i < 256; i++)
            pal[i] = SDL_MapRGB(w->surf->format, argb[i] >> 16 & 0xff, argb[i] >> 8 & 0xff, argb[i] & 0xff);
        if (w->whole)
            bottom = w->scale.h;
        else
            scalespan(&w->scale, first, last, &top, &bottom);
        const int x = w->box.x + w->part.x, y = w->box.y + w->part.y;
        uint8_t *part =
            static_cast<uint8_t *>(w->surf->pixels) + static_cast<std::ptrdiff_t>(y) * w->surf->pitch + 4 * x;
        scaledraw(&w->scale, shown, pal, part, w->surf->pitch, top, bottom);
        if (w->crt)
            crtdraw(&w->crtf, part, w->surf->pitch, top, bottom);
    }
    if (SDL_MUSTLOCK(w->surf))
        SDL_UnlockSurface(w->surf);
    const SDL_Rect rows = {w->box.x + w->part.x, w->box.y + w->part.y + top, w->part.w, bottom - top};
    if (w->whole)
        w->whole = SDL_UpdateWindowSurfaceRects(w->win, &w->onscreen, 1) != 0; // else again at the next present
    else if (bottom > top)
        w->whole = SDL_UpdateWindowSurfaceRects(w->win, &rows, 1) != 0;
}

// Under an address-space limit the X libraries do not fail cleanly when an
// allocation inside them fails: they abort, or report a display they lost
// or never found. The start is refused beforehand, as out of memory,
// unless VIDEOROOM is free: twice the most that the video's start and the
// window took beyond the loaded program in a sweep of limits on Xvfb
// (HACKING.md).
bool roomforvideo()
{
    if (!addresslimited())
        return true;
    void *room = mmap(nullptr, VIDEOROOM, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) {
        SDL_OutOfMemory();
        return false;
    }
    munmap(room, VIDEOROOM);
    return true;
}

} // namespace

bool startvideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (!roomforvideo())
        return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    xcatch(program_invocation_short_name);
    bool started = false;
    if (std::getenv("SDL_VIDEODRIVER")) {
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    } else {
        for (int i = 0; i < SDL_GetNumVideoDrivers() && !started; i++) {
            const char *name = SDL_GetVideoDriver(i);
            if (!showsdriver(name))
                continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
            started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        if (!started) {
            const char *display = std::getenv("DISPLAY");
            const std::string where = display ? std::string("DISPLAY=") + display : "DISPLAY is not set";
            SDL_SetError("no display found (%s)", where.c_str());
        }
    }
    if (started)
        std::atexit(SDL_Quit);
    return started;
}

int64_t refreshinterval(SDL_Window *win)
{
    SDL_DisplayMode dm;
    const int display = SDL_GetWindowDisplayIndex(win);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &dm) == 0 && dm.refresh_rate > 0 ? dm.refresh_rate
                                                                                                       : DEFAULTHZ;
    return 1000000 / hz;
}

void layout(windowtype *w)
{
    SDL_GetWindowSize(w->win, &w->winw, &w->winh);
    if (w->ren)
        layoutrenderer(w);
    else
        layoutsurface(w);
}

void closewindow(windowtype *w)
{
    closerenderer(w);
    scalefree(&w->scale);
    const bool crt = w->crt; // a choice, kept for the next window
    if (w->win)
        SDL_DestroyWindow(w->win); // and its surface
    *w = {};
    w->crt = crt;
}

void setcrt(windowtype *w, bool on)
{
    w->crt = on;
    layout(w);
}

bool isfullscreen(const windowtype &w)
{
    return w.byhand || (SDL_GetWindowFlags(w.win) & SDL_WINDOW_FULLSCREEN);
}

// Without a window manager a fullscreen request would wait for one to
// start: the window then covers its display itself, and comes back after.
void setfullscreen(windowtype *w, bool on)
{
    if (!w->byhand && !xnowm(w->win)) {
        SDL_SetWindowFullscreen(w->win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    SDL_Rect area;
    if (on == w->byhand || (on && SDL_GetDisplayBounds(SDL_max(SDL_GetWindowDisplayIndex(w->win), 0), &area) != 0))
        return;
    if (on) {
        SDL_GetWindowPosition(w->win, &w->back.x, &w->back.y);
        SDL_GetWindowSize(w->win, &w->back.w, &w->back.h);
    }
    place(w->win, on ? area : w->back);
    SDL_RaiseWindow(w->win);
    w->byhand = on;
}

bool openwindow(windowtype *w, bool full, int width, int height)
{
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        area = {0, 0, 640, 480};
    const int k = windowscale(area.w, area.h);
    // Hidden until the renderer is made: making it may replace the window,
    // and input sent to the first one would be lost.
    w->win = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width ? width : 320 * k, height ? height : 240 * k,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w->win || !openpicture(w)) {
        const std::string reason = SDL_GetError(); // closing may overwrite it
        closewindow(w);
        SDL_SetError("%s", reason.c_str());
        return false;
    }
    xwatchwindow(w->win);
    SDL_ShowWindow(w->win);
    // Once shown: a hidden window moved by hand is mapped at its old place
    // first, and the renderer can keep that size.
    if (full)
        setfullscreen(w, true);
    w->xfd = xsocket(w->win);
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_DISABLE);
    layout(w);
    return true;
}

void present(windowtype *w, const uint8_t *vmem, uint8_t shown[SCREENSIZE], const uint32_t argb[256], bool all)
{
    int first = 0, last = SCREENH - 1;
    if (!all) {
        while (first < SCREENH && !std::memcmp(vmem + first * SCREENW, shown + first * SCREENW, SCREENW))
            first++;
        while (last > first && !std::memcmp(vmem + last * SCREENW, shown + last * SCREENW, SCREENW))
            last--;
    }
    w->whole |= all;
    std::memcpy(shown, vmem, SCREENSIZE);
    if (w->ren)
        presentrenderer(w, shown, argb);
    else
        presentsurface(w, shown, argb, first, last);
}
