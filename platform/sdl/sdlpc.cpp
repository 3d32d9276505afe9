// sdlpc.cpp - the platform in a real window, through SDL2: the contract,
// the window's events and the pacing; the window itself, and the
// picture's way to it, are in sdlwindow.cpp.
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
// client. After a signal the program ends so even when it is stuck in a
// call to an X server that does not answer (a watchdog, QUITTIME and a
// little more after the signal).
// At start, closed standard descriptors are opened on /dev/null (so that
// the X connection never becomes standard error), and SIGPIPE is ignored:
// a message that cannot be written is dropped and the run goes on. Every
// mouse button counts as one, the side buttons as bits 3 and 4. F11 and
// Alt+Enter toggle fullscreen (with no window manager to do it, by
// covering the display); F10 the CRT look; F12 and PrintScreen save the
// picture (screenshot.h); F9 starts and stops a recording of the pictures
// presented (liverec.h), which the end of mode 13h stops too. What was
// saved, and where, is said on stderr and for a few seconds in the
// window's title, which says so while a recording runs.
//
// The window's size, fullscreen and the CRT look are kept between runs
// (remember.h) when the window closes; the command line's choices
// (window_setup) come before the kept ones.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "hostpc.h"
#include "liverec.h"
#include "machine.h"
#include "remember.h"
#include "screenshot.h"
#include "stdfds.h"
#include "sdlwindow.h"
#include "windowmap.h"
#include "xwatch.h"

namespace {

constexpr int64_t STUCKTIME = 1250000; // after a signal, the end even inside a call
constexpr int64_t TITLETIME = 4000000; // how long the title tells of a file

// The shared state first (hostpc.h), then the window.
struct pctype : hosttype {
    windowtype w;
};

uint8_t *const videomem = vga_memory();
pctype pc;
liverectype rec;
volatile std::sig_atomic_t signalled = 0;
int wakepipe[2] = {-1, -1}; // a signal's byte ends the wait for input

int64_t clockus()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A program that has not ended by then is inside a call that does not
// return (an X server stopped): it ends as it would have at QUITTIME.
void onstuck(int)
{
    _exit(0);
}

void onsignal(int)
{
    const int saved = errno;
    if (!signalled) {
        const itimerval watchdog = {{0, 0}, {STUCKTIME / 1000000, STUCKTIME % 1000000}};
        setitimer(ITIMER_REAL, &watchdog, nullptr);
    }
    signalled = 1;
    if (wakepipe[1] >= 0 && write(wakepipe[1], "", 1) < 0) {
        // full: a wake-up is pending anyway
    }
    errno = saved;
}

// Once, when SDL's video has started: SDL's own handlers are off.
void catchsignals()
{
    static bool caught;
    if (caught)
        return;
    caught = true;
    struct sigaction sa = {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    if (pipe2(wakepipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wakepipe[0] = wakepipe[1] = -1;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sa.sa_handler = onstuck;
    sigaction(SIGALRM, &sa, nullptr);
}

void refreshrate()
{
    pc.interval = refreshinterval(pc.w.win);
    pc.trail.maxlag = pc.interval;
}

void relayout()
{
    layout(&pc.w);
    pc.dirty = true;
}

// The settings the last run kept, once.
void recallsettings()
{
    if (!pc.keptin.empty())
        return;
    pc.keptin = rememberpath(program_invocation_short_name);
    recall(pc.keptin, &pc.kept);
}

// The window of mode 13h, paced to its display; false with SDL's error set.
bool openshown()
{
    if (!startvideo())
        return false;
    catchsignals();
    recallsettings();
    const bool chosen = pc.startfull || pc.startscale;
    const int k = pc.startscale;
    pc.w.crt = pc.startcrt >= 0 ? pc.startcrt == 1 : pc.kept.crt;
    // A kept size larger than the display now (another display, another
    // resolution) gives way to the first run's choice.
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) == 0 && (pc.kept.width > area.w || pc.kept.height > area.h))
        pc.kept.width = pc.kept.height = 0;
    if (!openwindow(&pc.w, chosen ? pc.startfull : pc.kept.fullscreen, k ? 320 * k : pc.kept.width,
                    k ? 240 * k : pc.kept.height))
        return false;
    if (!isfullscreen(pc.w))
        SDL_GetWindowSize(pc.w.win, &pc.kept.width, &pc.kept.height);
    refreshrate();
    pc.dirty = true;
    return true;
}

// The window's title: its news for a few seconds, else the program's name
// and whether a recording runs.
void settitle(const std::string &news, int64_t now)
{
    const char *name = program_invocation_short_name;
    pc.titleuntil = news.empty() ? 0 : now + TITLETIME;
    const std::string title = !news.empty() ? std::string(name) + ": " + news
                              : rec.on      ? std::string(name) + ": recording " + pc.recpath + " (F9 stops)"
                                            : name;
    SDL_SetWindowTitle(pc.w.win, title.c_str());
}

void tell(const std::string &news, int64_t now)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, news.c_str());
    if (pc.w.win)
        settitle(news, now);
}

double milliseconds(int64_t us)
{
    return static_cast<double>(us) / 1000;
}

// Ends the recording: the file whole, or none and why.
void stoprecording(int64_t now)
{
    std::string news;
    recordstop(&rec, pc.recpath, milliseconds(now), &news);
    tell(news, now);
}

void togglerecording(int64_t now)
{
    std::string news;
    if (rec.gif.fp)
        stoprecording(now);
    else if (!recordstart(&rec, program_invocation_short_name, &pc.recpath, pc.shown, machine.dac, milliseconds(now),
                          &news))
        tell(news, now);
    else {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, news.c_str());
        settitle("", now);
    }
}

void show(int64_t now)
{
    present(&pc.w, videomem, pc.shown, pc.argb, pc.dirty);
    pc.next = presentnext(now, pc.next, pc.interval);
    pc.dirty = false;
    if (rec.on && !recshown(&rec, pc.shown, machine.dac, milliseconds(now)))
        stoprecording(now);
}

// The window goes: a recording ends with it, and its settings are kept.
void closeshown(int64_t now)
{
    if (rec.gif.fp)
        stoprecording(now);
    if (!pc.w.win)
        return;
    pc.kept.fullscreen = isfullscreen(pc.w);
    pc.kept.crt = pc.w.crt;
    keep(pc.keptin, pc.kept); // at worst the next run starts as new
    closewindow(&pc.w);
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

void screenshot(int64_t now)
{
    std::string path, err;
    tell(takeshot(program_invocation_short_name, videomem, machine.dac, &path, &err) ? "saved the picture as " + path
                                                                                     : err,
         now);
}

void windowevent(const SDL_WindowEvent &e, int64_t now)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: hostquit(&pc, now); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        relayout();
        if (!isfullscreen(pc.w))
            SDL_GetWindowSize(pc.w.win, &pc.kept.width, &pc.kept.height);
        break;
    case SDL_WINDOWEVENT_EXPOSED: pc.dirty = true; break;
    case SDL_WINDOWEVENT_MOVED:
        refreshrate();
        if (!pc.w.ren)
            relayout(); // what the displays show of it changed
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: refreshrate(); break;
    default: break;
    }
}

void keyevent(const SDL_KeyboardEvent &e, int64_t now)
{
    const SDL_Keycode key = e.keysym.sym;
    if (key == SDLK_ESCAPE)
        hostquit(&pc, now);
    else if (!e.repeat && (key == SDLK_F11 || (key == SDLK_RETURN && (e.keysym.mod & KMOD_ALT))))
        setfullscreen(&pc.w, !isfullscreen(pc.w));
    else if (!e.repeat && (key == SDLK_F12 || key == SDLK_PRINTSCREEN))
        screenshot(now);
    else if (!e.repeat && key == SDLK_F9)
        togglerecording(now);
    else if (!e.repeat && key == SDLK_F10) {
        setcrt(&pc.w, !pc.w.crt);
        pc.dirty = true;
    }
}

void handle(const SDL_Event &e, int64_t now)
{
    switch (e.type) {
    case SDL_QUIT: hostquit(&pc, now); break;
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
    if (hostunseen(&pc) || signalled)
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
    bool changed = pc.dirty || std::memcmp(videomem, pc.shown, SCREENSIZE) != 0;
    if (presentdue(changed, now, pc.next)) {
        show(now);
        changed = false;
        now = clockus();
    }
    if (pc.titleuntil && now >= pc.titleuntil)
        settitle("", now);
    int64_t wait = pollwait(hostunseen(&pc), changed, now, pc.next);
    if (pc.titleuntil && wait > pc.titleuntil - now)
        wait = pc.titleuntil - now; // to take the news away in time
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
    closeshown(clockus());
    SDL_Quit();
    std::exit(status);
}

} // namespace

void bios_setmode(uint8_t mode)
{
    if (mode == GRAPHICSMODE) {
        if (!pc.w.win && !openshown()) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", program_invocation_short_name, SDL_GetError());
            finish(1);
        }
    } else {
        closeshown(clockus());
    }
    if (machine_setmode(mode))
        hostpalette(&pc);
}

uint8_t bios_getmode()
{
    return machine.mode;
}

void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    machine_setdac(reg, r, g, b);
    hostpalette(&pc);
}

void mouse_reset()
{
    // Motion from before the reset is not the pointer's new place.
    if (pc.w.win)
        pumpevents();
    trailreset(&pc.trail, {SCREENW, SCREENH / 2}, pc.interval);
}

mousestate mouse_status()
{
    int64_t now = clockus();
    if (signalled || xwindowgone())
        hostquit(&pc, now);
    if (!pc.w.win)
        textservice(now);
    else if (hostdue(&pc, now))
        service();
    now = clockus();
    if (hostover(&pc, now))
        finish(0);
    return hostread(&pc, now);
}

void window_help(const char *program)
{
    std::printf("Without options the window's size, fullscreen and CRT look are those of the\n"
                "last run, kept in $XDG_CONFIG_HOME/%s/window.conf (~/.config by default).\n"
                "\n"
                "In the window: any mouse button, Esc or closing the window ends the program.\n"
                "F11 or Alt+Enter toggles fullscreen, F10 the CRT look. F12 or PrintScreen\n"
                "saves the picture as %s-NNNN.png, F9 starts and stops a recording as\n"
                "%s-NNNN.gif, in the current folder (the pictures folder when that is the\n"
                "home folder or not writable).\n",
                program, program, program);
}

void window_setup(bool fullscreen, int16_t scale, int8_t crt)
{
    openstdfds();
    std::signal(SIGPIPE, SIG_IGN);
    // The kept settings now, while memory is plenty: the window may open
    // near a limit.
    hostsetup(&pc, fullscreen, scale, crt, program_invocation_short_name);
}
