// presentcount - preloaded into a program, logs the time of every
// SDL_RenderPresent (microseconds of the monotonic clock, one a line) to
// the file named by PRESENTLOG. For measuring, not part of any program:
//   PRESENTLOG=log LD_PRELOAD=libpresentcount.so fintrail
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer *ren)
{
    using presentfn = void (*)(SDL_Renderer *);
    static const auto real = reinterpret_cast<presentfn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static std::FILE *log = std::getenv("PRESENTLOG") ? std::fopen(std::getenv("PRESENTLOG"), "w") : nullptr;
    real(ren);
    if (log) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::fprintf(log, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000);
        std::fflush(log);
    }
}
