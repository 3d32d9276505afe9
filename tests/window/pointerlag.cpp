// pointerlag - how long a window takes to show a pointer move, measured
// from outside through the X server. For measuring, not a test:
//
//   pointerlag first NAME
//       waits for a viewable window titled NAME to show anything but
//       black; prints "first MICROSECONDS WINDOW" (monotonic clock).
//   pointerlag lag WINDOW COUNT PERIOD
//       warps the pointer COUNT times, one warp every PERIOD microseconds,
//       around a circle in the window; after each warp reads back the
//       window's rows within BAND of the pointer (where the picture follows
//       it) until they differ from those just before the warp. Prints
//       one line per warp: "lag MICROSECONDS WARPTIME", the time from the
//       warp to the first read that showed the change ("none" after 200 ms
//       without) and when the warp was made (monotonic clock).
//
// Reads go through shared memory (MIT-SHM), only of that band, and pause
// 200 us between them, so the server keeps serving the program measured.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr long READPAUSE = 200;
constexpr long GIVEUP = 200000;
constexpr int BAND = 120;

long long nowus()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void pause(long us)
{
    const timespec t = {us / 1000000, us % 1000000 * 1000};
    nanosleep(&t, nullptr);
}

struct grabtype {
    Display *dpy;
    Window win;
    XImage *img;
    XShmSegmentInfo shm;
    size_t bytes;
    int w, h; // of the window
};

// Reads of rows rows of win (all when rows is 0).
bool grabopen(grabtype *g, Display *dpy, Window win, int rows)
{
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, win, &wa))
        return false;
    if (rows <= 0 || rows > wa.height)
        rows = wa.height;
    g->w = wa.width;
    g->h = wa.height;
    g->dpy = dpy;
    g->win = win;
    g->img = XShmCreateImage(dpy, wa.visual, static_cast<unsigned>(wa.depth), ZPixmap, nullptr, &g->shm,
                             static_cast<unsigned>(wa.width), static_cast<unsigned>(rows));
    if (!g->img)
        return false;
    g->bytes = static_cast<size_t>(g->img->bytes_per_line) * g->img->height;
    g->shm.shmid = shmget(IPC_PRIVATE, g->bytes, IPC_CREAT | 0600);
    g->shm.shmaddr = g->img->data = static_cast<char *>(shmat(g->shm.shmid, nullptr, 0));
    g->shm.readOnly = False;
    const bool ok = g->shm.shmaddr != reinterpret_cast<char *>(-1) && XShmAttach(dpy, &g->shm);
    XSync(dpy, False);
    shmctl(g->shm.shmid, IPC_RMID, nullptr);
    return ok;
}

bool grab(grabtype *g, int top)
{
    return XShmGetImage(g->dpy, g->win, g->img, 0, top, AllPlanes);
}

bool anylight(const grabtype *g)
{
    for (size_t i = 0; i < g->bytes; i++)
        if (g->img->data[i])
            return true;
    return false;
}

// A viewable window titled `name`, searched from the root down.
Window findwindow(Display *dpy, Window under, const char *name)
{
    char *title = nullptr;
    XWindowAttributes wa;
    if (XFetchName(dpy, under, &title) && title) {
        const bool same = !std::strcmp(title, name);
        XFree(title);
        if (same && XGetWindowAttributes(dpy, under, &wa) && wa.map_state == IsViewable)
            return under;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, under, &root, &parent, &kids, &n))
        for (unsigned i = 0; i < n && !found; i++)
            found = findwindow(dpy, kids[i], name);
    if (kids)
        XFree(kids);
    return found;
}

int ignoreerrors(Display *, XErrorEvent *)
{
    return 0; // a window going away while it is searched
}

int first(Display *dpy, const char *name)
{
    XSetErrorHandler(ignoreerrors);
    const long long giveup = nowus() + 20000000;
    while (nowus() < giveup) {
        const Window win = findwindow(dpy, DefaultRootWindow(dpy), name);
        grabtype g;
        if (win && grabopen(&g, dpy, win, 0)) {
            while (nowus() < giveup && grab(&g, 0)) {
                if (anylight(&g)) {
                    std::printf("first %lld %lu\n", nowus(), win);
                    return 0;
                }
                pause(READPAUSE);
            }
        }
        pause(1000);
    }
    std::printf("first none\n");
    return 1;
}

int lag(Display *dpy, Window win, long count, long period)
{
    grabtype g;
    if (!grabopen(&g, dpy, win, 2 * BAND)) {
        std::fprintf(stderr, "pointerlag: cannot read window %lu\n", win);
        return 1;
    }
    const int w = g.w, h = g.h, rows = g.img->height;
    std::vector<char> before(g.bytes);
    long long next = nowus();
    for (long i = 0; i < count; i++) {
        while (nowus() < next)
            pause(100);
        next += period;
        // Steps of 5 pixels or more: each move is a new picture position.
        const double a = 2 * M_PI * static_cast<double>(i) / 250;
        const int x = w / 2 + static_cast<int>(200 * std::cos(a)), y = h / 2 + static_cast<int>(200 * std::sin(a));
        const int top = y - BAND < 0 ? 0 : y - BAND > h - rows ? h - rows : y - BAND;
        grab(&g, top);
        std::memcpy(before.data(), g.img->data, g.bytes);
        const long long t0 = nowus();
        XWarpPointer(dpy, None, win, 0, 0, 0, 0, x, y);
        XFlush(dpy);
        long long seen = -1;
        while (seen < 0 && nowus() - t0 < GIVEUP) {
            pause(READPAUSE);
            if (grab(&g, top) && std::memcmp(before.data(), g.img->data, g.bytes) != 0)
                seen = nowus();
        }
        if (seen < 0)
            std::printf("lag none %lld\n", t0);
        else
            std::printf("lag %lld %lld\n", seen - t0, t0);
        if (next < nowus())
            next = nowus(); // a late picture delays the next warp, not a burst
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy || !XShmQueryExtension(dpy)) {
        std::fprintf(stderr, "pointerlag: no X display with MIT-SHM\n");
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && !std::strcmp(argv[1], "first"))
        return first(dpy, argv[2]);
    if (argc == 5 && !std::strcmp(argv[1], "lag"))
        return lag(dpy, std::strtoul(argv[2], nullptr, 0), std::atol(argv[3]), std::atol(argv[4]));
    std::fprintf(stderr, "usage: pointerlag first NAME | pointerlag lag WINDOW COUNT PERIOD\n");
    return 2;
}
