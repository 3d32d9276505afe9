// sdlpc.cpp - the platform in a real window, through SDL2.
//
// Mode 13h opens a resizable window titled with the program's name that
// shows video memory through the DAC, 4:3 and letterboxed; any other mode
// closes it. Everything happens inside the calls the programs make: a
// status read pumps window events (once a millisecond, or whenever the
// program has seen all input), presents the picture when video memory
// changed and the next refresh slot has come, and sleeps until the next
// input event or refresh slot when the program has nothing new to see.
// No thread of ours touches video memory.
//
// Esc, closing the window, SIGINT and SIGTERM read as a held left button
// until the program leaves mode 13h; a program still polling one second
// later is ended with status 0. F11 and Alt+Enter toggle fullscreen.
#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "machine.h"
#include "windowmap.h"

namespace {

constexpr int PICW = 320;
constexpr int PICH = 200;
constexpr int PICSIZE = PICW * PICH;
constexpr int64_t PUMPTIME = 1000;    // longest an input waits unseen
constexpr int64_t QUITTIME = 1000000; // grace for the program's shutdown
constexpr int DEFAULTHZ = 60;

struct windowtype {
    SDL_Window *win;
    SDL_Renderer *ren;
    SDL_Texture *pic;   // 320x200, drawn with nearest sampling
    SDL_Texture *sharp; // whole multiple of it, drawn with linear filtering
    int sharpk;
    int winw, winh;   // window size in points
    int draww, drawh; // drawable size in pixels
    boxtype box;
    bool cursor; // system cursor shown
};

struct pctype {
    uint32_t argb[256];
    uint8_t shown[PICSIZE];                 // video memory as last presented
    bool dirty;                             // present even if video memory is as shown
    int64_t slot;                           // refresh slot of the last present
    int64_t interval = 1000000 / DEFAULTHZ; // one display refresh
    int64_t pumped;
    uint16_t held;
    latchtype latch;
    trailtype trail;
    bool quit;
    int64_t quitat;
    windowtype w;
};

uint8_t *const videomem = vga_memory();
pctype pc;
volatile std::sig_atomic_t signalled = 0;

int64_t clockus()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void onsignal(int)
{
    signalled = 1;
}

void catchsignals()
{
    struct sigaction sa = {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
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

// Sizes, box and the sharp stage for the window as it is now.
void layout()
{
    windowtype &w = pc.w;
    SDL_GetWindowSize(w.win, &w.winw, &w.winh);
    if (SDL_GetRendererOutputSize(w.ren, &w.draww, &w.drawh) != 0) {
        w.draww = w.winw;
        w.drawh = w.winh;
    }
    w.box = fitbox(w.draww, w.drawh);
    SDL_RendererInfo info;
    int k = sharpfactor(w.box);
    if (SDL_GetRendererInfo(w.ren, &info) == 0 && info.max_texture_width > 0) {
        const int most = SDL_min(info.max_texture_width / PICW, info.max_texture_height / PICH);
        k = SDL_max(1, SDL_min(k, most));
    }
    if (k != w.sharpk) {
        if (w.sharp)
            SDL_DestroyTexture(w.sharp);
        // Without a sharp stage the picture is still shown, only softer.
        w.sharp = SDL_CreateTexture(w.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, PICW * k, PICH * k);
        if (w.sharp)
            SDL_SetTextureScaleMode(w.sharp, SDL_ScaleModeLinear);
        w.sharpk = k;
    }
    pc.dirty = true;
}

void closewindow()
{
    windowtype &w = pc.w;
    if (w.sharp)
        SDL_DestroyTexture(w.sharp);
    if (w.pic)
        SDL_DestroyTexture(w.pic);
    if (w.ren)
        SDL_DestroyRenderer(w.ren);
    if (w.win)
        SDL_DestroyWindow(w.win);
    w = {};
}

bool openwindow()
{
    if (!startvideo())
        return false;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        area = {0, 0, 640, 480};
    const int k = windowscale(area.w, area.h);
    windowtype &w = pc.w;
    // Hidden until the renderer is made: making it may replace the window,
    // and input sent to the first one would be lost.
    w.win = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * k,
                             240 * k, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (w.win)
        w.ren = SDL_CreateRenderer(w.win, -1, 0);
    if (w.ren)
        w.pic = SDL_CreateTexture(w.ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PICW, PICH);
    if (!w.pic) {
        closewindow();
        return false;
    }
    SDL_SetTextureScaleMode(w.pic, SDL_ScaleModeNearest);
    SDL_ShowWindow(w.win);
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_DISABLE);
    refreshrate();
    layout();
    return true;
}

void present(int64_t now)
{
    windowtype &w = pc.w;
    std::memcpy(pc.shown, videomem, PICSIZE);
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
        SDL_RenderCopy(w.ren, w.pic, nullptr, nullptr);
        SDL_SetRenderTarget(w.ren, nullptr);
        shown = w.sharp;
    }
    SDL_SetRenderDrawColor(w.ren, 0, 0, 0, 255);
    SDL_RenderClear(w.ren);
    const SDL_Rect dst = {w.box.x, w.box.y, w.box.w, w.box.h};
    SDL_RenderCopy(w.ren, shown, nullptr, &dst);
    SDL_RenderPresent(w.ren);
    pc.slot = presentslot(now, pc.slot, pc.interval);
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

void togglefullscreen()
{
    const bool full = SDL_GetWindowFlags(pc.w.win) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(pc.w.win, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void windowevent(const SDL_WindowEvent &e, int64_t now)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: askquit(now); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: layout(); break;
    case SDL_WINDOWEVENT_EXPOSED: pc.dirty = true; break;
    case SDL_WINDOWEVENT_MOVED:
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
        togglefullscreen();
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

// The window's share of a status read: events, present, idle sleep.
void service()
{
    pumpevents();
    int64_t now = clockus();
    bool changed = pc.dirty || std::memcmp(videomem, pc.shown, PICSIZE) != 0;
    if (presentdue(changed, now, pc.slot, pc.interval)) {
        present(now);
        changed = false;
        now = clockus();
    }
    const int64_t wait = pollwait(unseeninput(), changed, now, pc.slot, pc.interval);
    if (wait > 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>((wait + 999) / 1000)))
        pumpevents();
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
        pc.held = static_cast<uint16_t>((m & SDL_BUTTON_LMASK ? 1 : 0) | (m & SDL_BUTTON_RMASK ? 2 : 0) |
                                        (m & SDL_BUTTON_MMASK ? 4 : 0));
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
    if (signalled)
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
