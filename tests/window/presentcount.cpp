// presentcount - preloaded into a program, logs the time of every present
// (SDL_RenderPresent, or an update of the window's own surface) in
// microseconds of the monotonic clock, one a line, to the file named by
// PRESENTLOG. For measuring, not part of any program:
//   PRESENTLOG=log LD_PRELOAD=libpresentcount.so fintrail
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Rect;

namespace {

void logpresent()
{
    static std::FILE *log = std::getenv("PRESENTLOG") ? std::fopen(std::getenv("PRESENTLOG"), "w") : nullptr;
    if (log) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::fprintf(log, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000);
        std::fflush(log);
    }
}

template <typename fn> fn real(const char *name)
{
    return reinterpret_cast<fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer *ren)
{
    static const auto next = real<void (*)(SDL_Renderer *)>("SDL_RenderPresent");
    next(ren);
    logpresent();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window *win)
{
    static const auto next = real<int (*)(SDL_Window *)>("SDL_UpdateWindowSurface");
    const int r = next(win);
    logpresent();
    return r;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window *win, const SDL_Rect *rects, int n)
{
    static const auto next = real<int (*)(SDL_Window *, const SDL_Rect *, int)>("SDL_UpdateWindowSurfaceRects");
    const int r = next(win, rects, n);
    logpresent();
    return r;
}
