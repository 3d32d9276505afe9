// sdlpc.cpp - the platform in a real window, through SDL2.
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
// A renderer chosen with SDL_RENDER_DRIVER is used as it is. Failing to
// get a window or any way of drawing into it ends the program with
// "<program>: cannot open a window: <reason>" and status 1.
//
// Everything happens inside the calls the programs make: a status read
// pumps window events (once a millisecond, or whenever the program has
// seen all input), presents the picture when video memory changed and a
// present is due (presentnext: at once after a pause, else about one a
// refresh), and sleeps until the next input event or due present when
// the program has nothing new to see; with nothing to show it sleeps
// until input or a signal comes.
// No thread of ours touches video memory.
//
// Esc, closing the window, SIGINT and SIGTERM read as a held left button
// until the program leaves mode 13h; a program still polling one second
// later is ended with status 0; so does the window's loss to another X
// client. Every mouse button counts as one, the side buttons as bits 3
// and 4. F11 and Alt+Enter toggle fullscreen (with no window manager to
// do it, by covering the display); F12 and PrintScreen save the picture
// (screenshot.h) and name the file on stderr.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "cpuscale.h"
#include "machine.h"
#include "screenshot.h"
#include "windowmap.h"
#include "xwatch.h"

namespace {

constexpr int64_t PUMPTIME = 1000;    // longest an input waits unseen
constexpr int64_t QUITTIME = 1000000; // grace for the program's shutdown
constexpr int DEFAULTHZ = 60;

struct windowtype {
    SDL_Window *win;
    SDL_Renderer *ren;  // with a graphics processor; else surf
    SDL_Texture *pic;   // 320x200, drawn with nearest sampling
    SDL_Texture *sharp; // whole multiple of it, drawn with linear filtering
    int sharpk;
    SDL_Surface *surf; // the window's pixels, scaled into on the processor
    SDL_Rect onscreen; // the part of them the displays show
    boxtype part;      // the part of the box in it, from the box's corner
    scaletype scale;
    bool whole;       // every pixel of surf to be sent: bars, after exposure
    int winw, winh;   // window size in points
    int draww, drawh; // drawable size in pixels
    boxtype box;
    bool cursor;   // system cursor shown
    int xfd = -1;  // the X connection's socket, or -1
    bool byhand;   // covering the display for want of a window manager
    SDL_Rect back; // where it was before
};

struct pctype {
    uint32_t argb[256];
    uint8_t shown[PICSIZE];                 // video memory as last presented
    bool dirty;                             // present all even if video memory is as shown
    int64_t next;                           // earliest time of the next present
    int64_t interval = 1000000 / DEFAULTHZ; // one display refresh
    int64_t pumped;
    uint16_t held;
    latchtype latch;
    trailtype trail;
    bool quit;
    int64_t quitat;
    bool startfull;     // the window's start, from the command line
    int16_t startscale; // 0: windowscale's choice
    windowtype w;
};

uint8_t *const videomem = vga_memory();
pctype pc;
volatile std::sig_atomic_t signalled = 0;
int wakepipe[2] = {-1, -1}; // a signal's byte ends the wait for input

int64_t clockus()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void onsignal(int)
{
    const int saved = errno;
    signalled = 1;
    if (wakepipe[1] >= 0 && write(wakepipe[1], "", 1) < 0) {
        // full: a wake-up is pending anyway
    }
    errno = saved;
}

void catchsignals()
{
    struct sigaction sa = {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    if (pipe2(wakepipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wakepipe[0] = wakepipe[1] = -1;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Without SDL_VIDEODRIVER SDL falls back to an invisible offscreen window,
// where a program would spin unseen: only drivers that show something
// count, and Wayland only with a runtime directory to find it in.
bool showsdriver(const char *name)
{
    if (!std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") || !std::strcmp(name, "evdev"))
        return false;
    return std::strcmp(name, "wayland") != 0 || std::getenv("XDG_RUNTIME_DIR");
}

bool startvideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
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
    if (started) {
        std::atexit(SDL_Quit);
        catchsignals();
    }
    return started;
}

void refreshrate()
{
    SDL_DisplayMode dm;
    const int display = SDL_GetWindowDisplayIndex(pc.w.win);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &dm) == 0 && dm.refresh_rate > 0 ? dm.refresh_rate
                                                                                                       : DEFAULTHZ;
    pc.interval = 1000000 / hz;
    pc.trail.maxlag = pc.interval;
}

// The X connection's socket, where the window is on X11: waiting on it
// ourselves spares the wake-up messages SDL's own wait sends to a window,
// which fail when the window is being closed.
Display *xdisplay(SDL_Window *win)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(win, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
}

int displayfd(SDL_Window *win)
{
    Display *d = xdisplay(win);
    return d ? ConnectionNumber(d) : -1;
}

// Whether GL could draw on a graphics processor. An X server without DRI2
// and DRI3 (a virtual or remote display) leaves GL to draw in software;
// asking it is far cheaper than starting GL. Xlib is the one SDL loaded.
bool gpupossible(SDL_Window *win)
{
    Display *d = xdisplay(win);
    void *xlib = d ? SDL_LoadObject("libX11.so.6") : nullptr;
    using queryfn = int (*)(Display *, const char *, int *, int *, int *);
    const auto query = xlib ? reinterpret_cast<queryfn>(SDL_LoadFunction(xlib, "XQueryExtension")) : nullptr;
    int op, ev, er;
    const bool possible = !query || query(d, "DRI3", &op, &ev, &er) || query(d, "DRI2", &op, &ev, &er);
    if (xlib)
        SDL_UnloadObject(xlib);
    return possible;
}

// Display size in drawable pixels, 0 x 0 when unknown.
void displaysize(int *w, int *h)
{
    const windowtype &win = pc.w;
    SDL_Rect area;
    const int display = SDL_GetWindowDisplayIndex(win.win);
    *w = *h = 0;
    if (display >= 0 && SDL_GetDisplayBounds(display, &area) == 0 && win.winw > 0 && win.winh > 0) {
        *w = static_cast<int>(static_cast<int64_t>(area.w) * win.draww / win.winw);
        *h = static_cast<int>(static_cast<int64_t>(area.h) * win.drawh / win.winh);
    }
}

// The sharp stage for the window as it is now. Without it the picture is
// still shown, only softer.
void layoutrenderer()
{
    windowtype &w = pc.w;
    if (SDL_GetRendererOutputSize(w.ren, &w.draww, &w.drawh) != 0) {
        w.draww = w.winw;
        w.drawh = w.winh;
    }
    w.box = fitbox(w.draww, w.drawh);
    int dispw, disph;
    displaysize(&dispw, &disph);
    int k = sharpcap(w.box, dispw, disph);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w.ren, &info) == 0 && info.max_texture_width > 0) {
        const int most = SDL_min(info.max_texture_width / PICW, info.max_texture_height / PICH);
        k = SDL_max(1, SDL_min(k, most));
    }
    if (k != w.sharpk || !w.sharp) {
        if (w.sharp)
            SDL_DestroyTexture(w.sharp);
        w.sharp = SDL_CreateTexture(w.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, PICW * k, PICH * k);
        if (w.sharp && SDL_SetTextureScaleMode(w.sharp, SDL_ScaleModeLinear) != 0) {
            SDL_DestroyTexture(w.sharp);
            w.sharp = nullptr;
        }
        w.sharpk = k;
    }
}

// The part of the window the displays show, in pixels: a window larger
// than the display costs no more than the display. All of it where the
// window's place is not known (only X11 tells it).
SDL_Rect shownpart()
{
    const windowtype &w = pc.w;
    const SDL_Rect all = {0, 0, w.draww, w.drawh};
    SDL_Rect screens = {0, 0, 0, 0}, part = {0, 0, 0, 0};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0)
            SDL_UnionRect(&screens, &b, &screens);
    }
    int x, y;
    SDL_GetWindowPosition(w.win, &x, &y);
    if (!xdisplay(w.win) || SDL_RectEmpty(&screens))
        return all;
    const SDL_Rect onscreen = {screens.x - x, screens.y - y, screens.w, screens.h};
    SDL_IntersectRect(&all, &onscreen, &part);
    return part;
}

// The window's surface at its new size, black where shown, and the taps
// for the part of its box shown; false with the reason set when there is
// no surface (nothing is shown then).
bool layoutsurface()
{
    windowtype &w = pc.w;
    scalefree(&w.scale);
    w.draww = w.winw;
    w.drawh = w.winh;
    w.surf = SDL_GetWindowSurface(w.win);
    if (w.surf && w.surf->format->BytesPerPixel != 4) {
        SDL_SetError("the window's pixels have %d bits, not 32", w.surf->format->BitsPerPixel);
        w.surf = nullptr;
    }
    if (!w.surf)
        return false;
    w.draww = w.surf->w;
    w.drawh = w.surf->h;
    w.box = fitbox(w.draww, w.drawh);
    w.onscreen = shownpart();
    const SDL_Rect box = {w.box.x, w.box.y, w.box.w, w.box.h};
    SDL_Rect part = {0, 0, 0, 0};
    SDL_IntersectRect(&box, &w.onscreen, &part);
    w.part = {part.x - w.box.x, part.y - w.box.y, part.w, part.h};
    const bool shown = part.w > 0 && part.h > 0;
    if (shown && !scalemake(&w.scale, sharpfactor(w.box), w.box.w, w.box.h, w.part))
        SDL_OutOfMemory();
    if ((shown && !w.scale.lines) || SDL_FillRect(w.surf, &w.onscreen, SDL_MapRGB(w.surf->format, 0, 0, 0)) != 0) {
        scalefree(&w.scale);
        w.surf = nullptr;
        return false;
    }
    w.whole = true;
    return true;
}

// Sizes and the scaling stages for the window as it is now.
void layout()
{
    windowtype &w = pc.w;
    SDL_GetWindowSize(w.win, &w.winw, &w.winh);
    pc.dirty = true;
    if (w.ren)
        layoutrenderer();
    else
        layoutsurface();
}

void closerenderer()
{
    windowtype &w = pc.w;
    if (w.sharp)
        SDL_DestroyTexture(w.sharp);
    if (w.pic)
        SDL_DestroyTexture(w.pic);
    if (w.ren)
        SDL_DestroyRenderer(w.ren);
    w.sharp = w.pic = nullptr;
    w.ren = nullptr;
    w.sharpk = 0;
}

void closewindow()
{
    windowtype &w = pc.w;
    closerenderer();
    scalefree(&w.scale);
    if (w.win)
        SDL_DestroyWindow(w.win); // and its surface
    w = {};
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
bool openrenderer(bool any, Uint32 flags)
{
    windowtype &w = pc.w;
    w.ren = SDL_CreateRenderer(w.win, -1, flags);
    if (w.ren)
        w.pic = SDL_CreateTexture(w.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PICW, PICH);
    if (w.pic && SDL_SetTextureScaleMode(w.pic, SDL_ScaleModeNearest) == 0 && (any || !softwarerenderer(w.ren)))
        return true;
    closerenderer();
    return false;
}

// The window's own pixels, filled on the processor. X11 would otherwise
// back the surface with a GL texture.
bool opensurface()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_GetWindowSize(pc.w.win, &pc.w.winw, &pc.w.winh);
    return layoutsurface();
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
bool openpicture()
{
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        return openrenderer(true, 0);
    const bool limited = addresslimited();
    if (!limited && gpupossible(pc.w.win) && openrenderer(false, 0))
        return true;
    if (opensurface())
        return true;
    const std::string reason = SDL_GetError(); // the telling one
    if (openrenderer(true, limited ? SDL_RENDERER_SOFTWARE : 0))
        return true;
    SDL_SetError("%s", reason.c_str());
    return false;
}

bool isfullscreen()
{
    return pc.w.byhand || (SDL_GetWindowFlags(pc.w.win) & SDL_WINDOW_FULLSCREEN);
}

void place(const SDL_Rect &r)
{
    SDL_SetWindowPosition(pc.w.win, r.x, r.y);
    SDL_SetWindowSize(pc.w.win, r.w, r.h);
}

// Without a window manager a fullscreen request would wait for one to
// start: the window then covers its display itself, and comes back after.
void setfullscreen(bool on)
{
    windowtype &w = pc.w;
    if (!w.byhand && !xnowm(w.win)) {
        SDL_SetWindowFullscreen(w.win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    SDL_Rect area;
    if (on == w.byhand || (on && SDL_GetDisplayBounds(SDL_max(SDL_GetWindowDisplayIndex(w.win), 0), &area) != 0))
        return;
    if (on) {
        SDL_GetWindowPosition(w.win, &w.back.x, &w.back.y);
        SDL_GetWindowSize(w.win, &w.back.w, &w.back.h);
    }
    place(on ? area : w.back);
    SDL_RaiseWindow(w.win);
    w.byhand = on;
}

bool openwindow()
{
    if (!startvideo())
        return false;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        area = {0, 0, 640, 480};
    const int k = pc.startscale ? pc.startscale : windowscale(area.w, area.h);
    windowtype &w = pc.w;
    // Hidden until the renderer is made: making it may replace the window,
    // and input sent to the first one would be lost.
    w.win = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * k,
                             240 * k, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w.win || !openpicture()) {
        const std::string reason = SDL_GetError(); // closing may overwrite it
        closewindow();
        SDL_SetError("%s", reason.c_str());
        return false;
    }
    xwatchwindow(w.win);
    SDL_ShowWindow(w.win);
    // Once shown: a hidden window moved by hand is mapped at its old place
    // first, and the renderer can keep that size.
    if (pc.startfull)
        setfullscreen(true);
    w.xfd = displayfd(w.win);
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_DISABLE);
    refreshrate();
    layout();
    return true;
}

void presentrenderer()
{
    windowtype &w = pc.w;
    void *pixels;
    int pitch;
    if (SDL_LockTexture(w.pic, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < PICH; y++) {
            auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(pixels) + y * pitch);
            for (int x = 0; x < PICW; x++)
                row[x] = pc.argb[pc.shown[y * PICW + x]];
        }
        SDL_UnlockTexture(w.pic);
    }
    SDL_Texture *shown = w.pic;
    if (w.sharp && SDL_SetRenderTarget(w.ren, w.sharp) == 0) {
        if (SDL_RenderCopy(w.ren, w.pic, nullptr, nullptr) == 0)
            shown = w.sharp;
        if (SDL_SetRenderTarget(w.ren, nullptr) != 0)
            return; // nothing drawn now could reach the window
    }
    const SDL_Rect dst = {w.box.x, w.box.y, w.box.w, w.box.h};
    if (SDL_SetRenderDrawColor(w.ren, 0, 0, 0, 255) == 0 && SDL_RenderClear(w.ren) == 0 &&
        SDL_RenderCopy(w.ren, shown, nullptr, &dst) == 0)
        SDL_RenderPresent(w.ren);
}

// Box rows showing picture rows first..last are redrawn and sent.
void presentsurface(int first, int last)
{
    windowtype &w = pc.w;
    if (!w.surf || (SDL_MUSTLOCK(w.surf) && SDL_LockSurface(w.surf) != 0))
        return;
    int top = 0, bottom = 0;
    if (w.scale.lines) {
        uint32_t pal[256];
        for (int i = 0; i < 256; i++)
            pal[i] = SDL_MapRGB(w.surf->format, pc.argb[i] >> 16 & 0xff, pc.argb[i] >> 8 & 0xff, pc.argb[i] & 0xff);
        if (w.whole)
            bottom = w.scale.h;
        else
            scalespan(&w.scale, first, last, &top, &bottom);
        const int x = w.box.x + w.part.x, y = w.box.y + w.part.y;
        uint8_t *part = static_cast<uint8_t *>(w.surf->pixels) + static_cast<std::ptrdiff_t>(y) * w.surf->pitch + 4 * x;
        scaledraw(&w.scale, pc.shown, pal, part, w.surf->pitch, top, bottom);
    }
    if (SDL_MUSTLOCK(w.surf))
        SDL_UnlockSurface(w.surf);
    const SDL_Rect rows = {w.box.x + w.part.x, w.box.y + w.part.y + top, w.part.w, bottom - top};
    if (w.whole)
        w.whole = SDL_UpdateWindowSurfaceRects(w.win, &w.onscreen, 1) != 0; // else again at the next present
    else if (bottom > top)
        w.whole = SDL_UpdateWindowSurfaceRects(w.win, &rows, 1) != 0;
}

void present(int64_t now)
{
    int first = 0, last = PICH - 1;
    if (!pc.dirty) {
        while (first < PICH && !std::memcmp(videomem + first * PICW, pc.shown + first * PICW, PICW))
            first++;
        while (last > first && !std::memcmp(videomem + last * PICW, pc.shown + last * PICW, PICW))
            last--;
    }
    pc.w.whole |= pc.dirty;
    std::memcpy(pc.shown, videomem, PICSIZE);
    if (pc.w.ren)
        presentrenderer();
    else
        presentsurface(first, last);
    pc.next = presentnext(now, pc.next, pc.interval);
    pc.dirty = false;
}

void askquit(int64_t now)
{
    if (!pc.quit) {
        pc.quit = true;
        pc.quitat = now;
    }
}

uint16_t buttonbit(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 8;
    case SDL_BUTTON_X2: return 16;
    default: return 0;
    }
}

void pointer(int x, int y, int64_t now)
{
    const windowtype &w = pc.w;
    trailpush(&pc.trail, pointermap(x, y, w.winw, w.winh, w.draww, w.drawh), now);
    // The cursor hides over the picture and shows over the bars.
    const int64_t dx = static_cast<int64_t>(2 * x + 1) * w.draww / (2 * SDL_max(w.winw, 1));
    const int64_t dy = static_cast<int64_t>(2 * y + 1) * w.drawh / (2 * SDL_max(w.winh, 1));
    const bool over = dx >= w.box.x && dx < w.box.x + w.box.w && dy >= w.box.y && dy < w.box.y + w.box.h;
    if (over == w.cursor) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        pc.w.cursor = !over;
    }
}

void screenshot()
{
    std::string path, err;
    if (takeshot(program_invocation_short_name, videomem, machine.dac, &path, &err))
        std::fprintf(stderr, "%s: saved the picture as %s\n", program_invocation_short_name, path.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, err.c_str());
}

void windowevent(const SDL_WindowEvent &e, int64_t now)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: askquit(now); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: layout(); break;
    case SDL_WINDOWEVENT_EXPOSED: pc.dirty = true; break;
    case SDL_WINDOWEVENT_MOVED:
        refreshrate();
        if (!pc.w.ren)
            layout(); // what the displays show of it changed
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: refreshrate(); break;
    default: break;
    }
}

void keyevent(const SDL_KeyboardEvent &e, int64_t now)
{
    const SDL_Keycode key = e.keysym.sym;
    if (key == SDLK_ESCAPE)
        askquit(now);
    else if (!e.repeat && (key == SDLK_F11 || (key == SDLK_RETURN && (e.keysym.mod & KMOD_ALT))))
        setfullscreen(!isfullscreen());
    else if (!e.repeat && (key == SDLK_F12 || key == SDLK_PRINTSCREEN))
        screenshot();
}

void handle(const SDL_Event &e, int64_t now)
{
    switch (e.type) {
    case SDL_QUIT: askquit(now); break;
    case SDL_WINDOWEVENT: windowevent(e.window, now); break;
    case SDL_KEYDOWN: keyevent(e.key, now); break;
    case SDL_MOUSEMOTION: pointer(e.motion.x, e.motion.y, now); break;
    case SDL_MOUSEBUTTONDOWN:
        pc.held |= buttonbit(e.button.button);
        latchpress(&pc.latch, buttonbit(e.button.button), now);
        break;
    case SDL_MOUSEBUTTONUP: pc.held &= static_cast<uint16_t>(~buttonbit(e.button.button)); break;
    default: break;
    }
}

// One pump, without the per-event pump that SDL_PollEvent would do.
void pumpevents()
{
    SDL_PumpEvents();
    SDL_Event ev[32];
    int n;
    while ((n = SDL_PeepEvents(ev, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        for (int i = 0; i < n; i++)
            handle(ev[i], clockus());
    pc.pumped = clockus();
}

bool unseeninput()
{
    return trailpending(&pc.trail) || pc.latch.bits;
}

// Sleeps until input, a signal or `us` microseconds have passed. What the
// last present's round trip queued is taken first: the socket does not
// show it.
void waitinput(int64_t us)
{
    if (pc.w.xfd < 0) {
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>((us + 999) / 1000)))
            pumpevents();
        return;
    }
    pumpevents();
    if (unseeninput() || signalled)
        return;
    pollfd fds[2] = {{pc.w.xfd, POLLIN, 0}, {wakepipe[0], POLLIN, 0}};
    const timespec most = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000)};
    if (ppoll(fds, wakepipe[0] >= 0 ? 2 : 1, &most, nullptr) > 0) {
        char drain[16];
        while (wakepipe[0] >= 0 && read(wakepipe[0], drain, sizeof drain) > 0) {
        }
        pumpevents();
    }
}

// The window's share of a status read: events, present, idle sleep.
void service()
{
    pumpevents();
    int64_t now = clockus();
    bool changed = pc.dirty || std::memcmp(videomem, pc.shown, PICSIZE) != 0;
    if (presentdue(changed, now, pc.next)) {
        present(now);
        changed = false;
        now = clockus();
    }
    const int64_t wait = pollwait(unseeninput(), changed, now, pc.next);
    if (wait > 0)
        waitinput(wait);
}

// Out of graphics there is nothing to show: reads are paced at one a
// millisecond and the buttons come from the pointer itself.
void textservice(int64_t now)
{
    if (now - pc.pumped < PUMPTIME)
        std::this_thread::sleep_for(std::chrono::microseconds(PUMPTIME - (now - pc.pumped)));
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        pumpevents(); // the global state follows the events pumped
        const uint32_t m = SDL_GetGlobalMouseState(nullptr, nullptr);
        // SDL's own state of the side buttons would miss a release that
        // came after the window went.
        pc.held = static_cast<uint16_t>((m & SDL_BUTTON_LMASK ? 1 : 0) | (m & SDL_BUTTON_RMASK ? 2 : 0) |
                                        (m & SDL_BUTTON_MMASK ? 4 : 0) | xsidebuttons());
    }
    pc.pumped = clockus();
}

[[noreturn]] void finish(int status)
{
    closewindow();
    SDL_Quit();
    std::exit(status);
}

} // namespace

void bios_setmode(uint8_t mode)
{
    if (mode == GRAPHICSMODE) {
        if (!pc.w.win && !openwindow()) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", program_invocation_short_name, SDL_GetError());
            finish(1);
        }
    } else {
        closewindow();
    }
    if (machine_setmode(mode)) {
        widenpalette(machine.dac, pc.argb);
        pc.dirty = true;
    }
}

uint8_t bios_getmode()
{
    return machine.mode;
}

void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    machine_setdac(reg, r, g, b);
    widenpalette(machine.dac, pc.argb);
    pc.dirty = true;
}

void mouse_reset()
{
    // Motion from before the reset is not the pointer's new place.
    if (pc.w.win)
        pumpevents();
    trailreset(&pc.trail, {PICW, PICH / 2}, pc.interval);
}

mousestate mouse_status()
{
    int64_t now = clockus();
    if (signalled || xwindowgone())
        askquit(now);
    if (!pc.w.win)
        textservice(now);
    else if (now - pc.pumped >= PUMPTIME || !unseeninput())
        service();
    now = clockus();
    if (pc.quit && now - pc.quitat >= QUITTIME)
        finish(0);
    const driverpos pos = trailread(&pc.trail, now);
    uint16_t buttons = pc.held | latchread(&pc.latch, now);
    if (pc.quit && machine.mode == GRAPHICSMODE)
        buttons |= 1;
    return {buttons, pos.x, pos.y};
}

void window_setup(bool fullscreen, int16_t scale)
{
    pc.startfull = fullscreen;
    pc.startscale = scale;
}
