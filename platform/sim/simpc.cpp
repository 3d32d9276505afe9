/*
 * Answers the program's video and mouse calls from memory and records them for a test to inspect.
 * The script, hooks and records sit in one global, pc, while the mode, DAC and allocation counts
 * come from machine. sim_boot replaces pc whole, so it has to precede the other setup calls. From
 * then on mouse_status sets the pace: a read may keep a frame and run the hook, then takes its
 * answer from the source or, without one, the script.
 */
#include "simpc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "machine.h"

namespace {

constexpr long HOLDLIMIT = 1000000;

struct simtype {
    std::vector<mousestep> script;
    std::size_t step = 0;
    long stepreads = 0;
    long heldreads = 0;
    mousestate (*source)(void *, long) = nullptr;
    void *sourcectx = nullptr;
    void (*onread)(void *, long) = nullptr;
    void *onreadctx = nullptr;
    bool capture = false;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> modes;
    std::vector<std::string> events;
    long reads = 0;
    std::set<long> refuse;
};

simtype pc;

// fmt may use only %ld, four at most; text beyond 63 characters is cut.
void logevent(const char *fmt, long a = 0, long b = 0, long c = 0, long d = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    pc.events.emplace_back(text);
}

mousestate scripted()
{
    if (pc.script.empty())
        return {0, 320, 100};
    // A loop, so that steps of 0 reads are passed over: with reads of 2, 0 and 1, the third call
    // finds stepreads 2, moves to step 1, finds 0 >= 0 and goes on to step 2.
    while (pc.step + 1 < pc.script.size() && pc.stepreads >= pc.script[pc.step].reads) {
        pc.step++;
        pc.stepreads = 0;
    }
    const mousestep &s = pc.script[pc.step];
    // heldreads counts just the reads beyond the last step's own, and the first one past HOLDLIMIT
    // aborts.
    if (pc.step + 1 == pc.script.size() && pc.stepreads >= s.reads && ++pc.heldreads > HOLDLIMIT) {
        std::fprintf(stderr, "simulated PC: mouse script ran out with the program still polling\n");
        std::abort();
    }
    pc.stepreads++;
    return {s.buttons, s.x, s.y};
}

void capture()
{
    const uint8_t *videomem = vga_memory();
    // Compared with the last kept frame alone: pictures A, A, B, A give three frames.
    if (pc.frames.empty() || std::memcmp(pc.frames.back().data(), videomem, SCREENSIZE) != 0)
        pc.frames.emplace_back(videomem, videomem + SCREENSIZE);
}

bool refused(long nth, std::size_t size)
{
    if (!pc.refuse.count(nth))
        return false;
    logevent("refuse %ld", static_cast<long>(size));
    return true;
}

} // namespace

void sim_boot()
{
    pc = simtype();
    machine_boot();
    machine.refuse = refused;
}

void sim_script(const mousestep *steps, std::size_t n)
{
    pc.script.assign(steps, steps + n);
    pc.step = 0;
    pc.stepreads = 0;
    pc.heldreads = 0;
}

void sim_script(const std::vector<mousestep> &steps)
{
    sim_script(steps.data(), steps.size());
}

void sim_source(mousestate (*fn)(void *ctx, long read), void *ctx)
{
    pc.source = fn;
    pc.sourcectx = ctx;
}
void sim_onread(void (*fn)(void *ctx, long read), void *ctx)
{
    pc.onread = fn;
    pc.onreadctx = ctx;
}
void sim_capture(bool on)
{
    pc.capture = on;
}
void sim_refusealloc(long nth)
{
    pc.refuse.insert(nth);
}

const std::vector<std::vector<uint8_t>> &sim_frames()
{
    return pc.frames;
}
const std::vector<uint8_t> &sim_modes()
{
    return pc.modes;
}
const std::vector<std::string> &sim_events()
{
    return pc.events;
}
long sim_reads()
{
    return pc.reads;
}
const uint8_t *sim_dac(uint8_t reg)
{
    return machine.dac[reg];
}
long sim_liveblocks()
{
    return machine.live;
}
long sim_allocs()
{
    return machine.allocs;
}

void bios_setmode(uint8_t mode)
{
    logevent("setmode %ld", mode);
    pc.modes.push_back(mode);
    machine_setmode(mode);
}

uint8_t bios_getmode()
{
    logevent("getmode");
    return machine.mode;
}

void bios_setdac(uint16_t reg, uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t *e = machine_setdac(reg, r, g, b);
    // The event shows the components as machine_setdac returned them, and the register's low 8
    // bits: 261 is logged as 5.
    logevent("dac %ld %ld %ld %ld", reg & 0xff, e[0], e[1], e[2]);
}

void mouse_reset()
{
    logevent("reset");
}

mousestate mouse_status()
{
    const long read = pc.reads++;
    if (pc.capture)
        capture();
    // The hook runs before source and script are consulted, so it can still change the answer to
    // this very read.
    if (pc.onread)
        pc.onread(pc.onreadctx, read);
    return pc.source ? pc.source(pc.sourcectx, read) : scripted();
}

void window_help(const char *)
{
    // Nothing of the simulated PC's is the user's.
}

void window_setup(bool, int16_t, int8_t)
{
    // A simulated PC has no window to shape.
}
