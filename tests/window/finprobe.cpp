// finprobe - fintrail in its window with its button reads and mode sets
// logged, for measuring the click latch. Linked with --wrap so the layer's
// calls pass through here; at exit the log goes to the file named by
// PROBELOG, one line per status read that shows a button or follows one
// ("read MICROSECONDS BUTTONS READNUMBER"), per change of position
// ("move MICROSECONDS X Y") and per mode set ("mode MICROSECONDS MODE
// READNUMBER").
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fintrail.h"
#include "platform.h"

extern "C" mousestate __real__Z12mouse_statusv();
extern "C" void __real__Z12bios_setmodeh(uint8_t mode);

namespace {

struct entry {
    long long t;
    int kind, a;
    long reads;
};

long reads = 0;
mousestate last = {0, -1, -1};

std::vector<entry> &log()
{
    static std::vector<entry> entries;
    return entries;
}

long long now()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void dump()
{
    const char *path = std::getenv("PROBELOG");
    std::FILE *f = path ? std::fopen(path, "w") : nullptr;
    if (!f)
        return;
    for (const entry &e : log())
        if (e.kind == 0)
            std::fprintf(f, "mode %lld %d %ld\n", e.t, e.a, e.reads);
        else if (e.kind == 1)
            std::fprintf(f, "read %lld %d %ld\n", e.t, e.a, e.reads);
        else
            std::fprintf(f, "move %lld %d %ld\n", e.t, e.a, e.reads);
    std::fclose(f);
}

} // namespace

extern "C" mousestate __wrap__Z12mouse_statusv()
{
    const mousestate m = __real__Z12mouse_statusv();
    reads++;
    if (m.buttons || last.buttons)
        log().push_back({now(), 1, m.buttons, reads});
    if (m.x != last.x || m.y != last.y)
        log().push_back({now(), 2, m.x, m.y});
    last = m;
    return m;
}

extern "C" void __wrap__Z12bios_setmodeh(uint8_t mode)
{
    log().push_back({now(), 0, mode, reads});
    __real__Z12bios_setmodeh(mode);
}

int main()
{
    std::atexit(dump);
    fintrailmain();
    return 0;
}
