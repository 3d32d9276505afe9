// soak - a program of the table, whole, on the simulated PC for as many
// frames (beadtrail, and any program without a model here) or fintrail
// steps (frames in which the pointer moved) as asked, along a random
// pointer walk: small moves, stops, jumps across the screen, corners and
// edges, the pointer dropped onto the chain. Then a click. Checked, for
// the two chains:
//   after every frame   each link of the chain is as long as the follow rule
//                       allows (the chain is followed here alongside the
//                       program, by the chain routines it uses)
//   every 1000th frame  video memory equals the screen composed here, with
//                       the plain drawing rules of ref/, from that chain
// and for every program:
//   the click           ends it: its frames make the reads <name>reads says
//   at the end          the program ended in the mode it started in, with
//                       every block freed; in runs of 100000 frames or more
//                       (without the address sanitizer), peak resident
//                       memory grew by at most 1 MiB after frame 10000
//
//   soak PROGRAM [frames|steps [seed]]   (10000000 by default)
// Prints its figures; exit status 1 at the first failed check.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "beadtrail.h"
#include "chain.h"
#include "drawref.h"
#include "fintrailref.h"
#include "../framediff.h"
#include "fintrail.h"
#include "programs.h"
#include "screen.h"
#include "simpc.h"
#include "spriteref.h"

namespace {

using bytes = std::vector<uint8_t>;

constexpr long CHECKEVERY = 1000;
// Reads after the click within which the program has seen it: the press is
// held for 5, and the release wait takes one more.
constexpr long ENDREADS = 1000;
// Resident memory is taken once the run has settled, and compared at the
// end of runs long enough for growth to show.
constexpr long SETTLED = 10000;
constexpr long RSSRUN = 100000;
// The address sanitizer holds freed blocks back for a while, so resident
// memory grows under it whatever the program does.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

[[noreturn]] void fail(const char *what, long frame)
{
    std::fprintf(stderr, "soak: %s at frame %ld\n", what, frame);
    std::exit(1);
}

long statuskb(const char *field)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (f && std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, field, n) && line[n] == ':')
            kb = std::strtol(line + n + 1, nullptr, 10);
    if (f)
        std::fclose(f);
    return kb;
}

// ---- the pointer walk ----------------------------------------------------

struct walker {
    uint64_t state;
    int x, y;

    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

    // The next pointer position; `link` is a chain position to drop onto.
    void step(float linkx, float linky)
    {
        const int r = below(100);
        if (r < 62) {
            x += below(13) - 6;
            y += below(13) - 6;
        } else if (r < 70) {
            // stay
        } else if (r < 74) {
            x = below(320);
            y = below(200);
        } else if (r < 78) {
            x = below(2) * 319;
            y = below(2) * 199;
        } else if (r < 86) {
            (below(2) ? x : y) = below(2) ? 0 : 400;
        } else if (r < 94) {
            x = static_cast<int>(linkx);
            y = static_cast<int>(linky);
        } else {
            x += below(81) - 40;
            y += below(81) - 40;
        }
        x = x < 0 ? 0 : x > 319 ? 319 : x;
        y = y < 0 ? 0 : y > 199 ? 199 : y;
    }
};

// ---- the mouse, frame by frame -------------------------------------------

// The reads a program makes: x and y after the reset, the wait for the
// buttons to be up, then per frame a button test and the frame's reads;
// after the last frame a press, held for a few reads, then the release.
struct program {
    virtual ~program() = default;
    virtual void start(int x, int y) = 0;
    virtual int frame(int x, int y) = 0; // reads of the frame, its button test included
    virtual void check(long frame, bool compose) = 0;
    virtual float linkx(int n) = 0;
    virtual float linky(int n) = 0;
    virtual int links() = 0;
    virtual long done() = 0; // what the run counts: beadtrail frames, fintrail steps
};

struct runstate {
    program *prog;
    walker walk;
    long goal;      // frames (beadtrail) or steps (fintrail) to run
    long frame = 0; // frames begun
    int left = 0;   // reads left in the current frame
    long pressreads = 0;
    long checks = 0;
    long rssstart = 0, hwmstart = 0;
};

mousestate answer(runstate &run, uint16_t buttons)
{
    return {buttons, static_cast<int16_t>(run.walk.x * 2 + (run.walk.next() & 1)), static_cast<int16_t>(run.walk.y)};
}

mousestate mouse(void *ctx, long read)
{
    runstate &run = *static_cast<runstate *>(ctx);
    if (read == 0)
        return answer(run, 0);
    if (read == 1) {
        run.prog->start(run.walk.x, run.walk.y);
        return answer(run, 0);
    }
    if (read == 2)
        return answer(run, 0); // the wait for the buttons to be up
    if (run.left > 0) {
        run.left--;
        return answer(run, 0);
    }
    if (run.pressreads > ENDREADS)
        fail("the program kept running after the click: its frames make other reads than its table entry says",
             run.frame);
    if (run.pressreads > 0) // the shutdown: the press held, then the release
        return answer(run, run.pressreads++ < 5 ? 1 : 0);
    // A button test: the frame before it is complete.
    const bool last = run.prog->done() >= run.goal;
    if (run.frame > 0) {
        run.prog->check(run.frame, run.frame % CHECKEVERY == 0 || last);
        run.checks++;
        if (run.frame == SETTLED) {
            run.rssstart = statuskb("VmRSS");
            run.hwmstart = statuskb("VmHWM");
        }
    }
    if (last)
        return answer(run, run.pressreads++ < 5 ? 1 : 0);
    const int n = 1 + run.walk.below(run.prog->links());
    run.walk.step(run.prog->linkx(n), run.prog->linky(n));
    run.frame++;
    run.left = run.prog->frame(run.walk.x, run.walk.y) - 1;
    return answer(run, 0);
}

// A link whose squared distance q to the moved link ahead was under 1
// keeps its place (`kept`), now under 1 pixel from it; any other moved to
// `length` * sqrt(q / floor(q)) from it. Rounding of the float positions
// allows a little slack.
bool linkok(double px, double py, double ax, double ay, double x, double y, double length, bool kept)
{
    const double q = (px - ax) * (px - ax) + (py - ay) * (py - ay);
    const double d = std::sqrt((x - ax) * (x - ax) + (y - ay) * (y - ay));
    const double k = std::floor(q);
    if (k < 1)
        return kept && d < 1;
    constexpr double SLACK = 5e-4;
    return d >= length - SLACK && d < length * std::sqrt((k + 1) / k) + SLACK;
}

// ---- fintrail ------------------------------------------------------------

struct fintrailrun : program {
    static constexpr int N = FINPOINTS;
    float x[N], y[N], oldx[N], oldy[N];
    bool stepped = false;
    long moving = 0;

    void start(int a, int b) override { finplace(x, y, static_cast<int16_t>(a), static_cast<int16_t>(b)); }

    int frame(int mx, int my) override
    {
        if (mx == x[0] && my == y[0])
            return 3; // button test, x, y: no step
        const int reads = mx == x[0] ? 5 : 4;
        std::memcpy(oldx, x, sizeof x);
        std::memcpy(oldy, y, sizeof y);
        reffinmove(x, y, mx, my);
        stepped = true;
        moving++;
        return reads;
    }

    void check(long f, bool compose) override
    {
        if (stepped)
            for (int n = 1; n < N; n++)
                if (!linkok(oldx[n], oldy[n], x[n - 1], y[n - 1], x[n], y[n], 4, oldx[n] == x[n] && oldy[n] == y[n]))
                    fail("fintrail link out of bounds", f);
        if (!compose)
            return;
        // Each old fin painted over in colour 0 right before its new one is
        // drawn; nothing else is ever on the screen.
        bytes screen(SCREENSIZE);
        reffinstep(screen.data(), stepped ? oldx : nullptr, stepped ? oldy : nullptr, x, y);
        if (std::memcmp(screen.data(), vga_memory(), SCREENSIZE) != 0)
            fail(("fintrail screen differs from the composition: " + framediff(vga_memory(), screen.data())).c_str(),
                 f);
    }

    float linkx(int n) override { return x[n]; }
    float linky(int n) override { return y[n]; }
    int links() override { return N - 1; }
    long done() override { return moving; }
};

// ---- beadtrail -----------------------------------------------------------

bytes readfile(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

struct beadtrailrun : program {
    segmenttype segment[numsegments], before[numsegments];
    bytes bead = readfile("bead.pic"), backg = readfile("backg1.pic");

    void start(int a, int b) override { placechain(segment, static_cast<int16_t>(a), static_cast<int16_t>(b)); }

    long frames = 0;

    int frame(int mx, int my) override
    {
        frames++;
        std::memcpy(before, segment, sizeof segment);
        followchain(segment, static_cast<int16_t>(mx), static_cast<int16_t>(my));
        return 3; // button test, x, y
    }

    void check(long f, bool compose) override
    {
        for (int n = 1; n < numsegments; n++) {
            const segmenttype &s = segment[n], &was = before[n], &ahead = segment[n - 1];
            const bool kept = std::memcmp(&s, &was, sizeof s) == 0;
            if (!linkok(was.x, was.y, ahead.x, ahead.y, s.x, s.y, 20, kept))
                fail("beadtrail link out of bounds", f);
            // A moved link's old pose is the pose it had.
            if (!kept && (s.oldx != was.x || s.oldy != was.y || s.oldang != was.ang))
                fail("beadtrail link lost its old pose", f);
        }
        if (!compose)
            return;
        // The tiled background with the links drawn tail first, colour 0
        // of the link picture transparent.
        bytes screen(SCREENSIZE);
        refbeadscreen(screen.data(), segment, bead.data(), backg.data());
        if (std::memcmp(screen.data(), vga_memory(), SCREENSIZE) != 0)
            fail(("beadtrail screen differs from the composition: " + framediff(vga_memory(), screen.data())).c_str(),
                 f);
    }

    float linkx(int n) override { return segment[n].x; }
    float linky(int n) override { return segment[n].y; }
    int links() override { return numsegments - 1; }
    long done() override { return frames; }
};

// ---- any other program: its frames' reads, and the common checks --------

struct plainrun : program {
    const programtype *entry;
    int x = 0, y = 0;
    long frames = 0;

    explicit plainrun(const programtype *e) : entry(e) {}

    void start(int a, int b) override
    {
        x = a;
        y = b;
    }

    int frame(int mx, int my) override
    {
        frames++;
        const int reads = entry->framereads(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(mx),
                                            static_cast<int16_t>(my));
        x = mx;
        y = my;
        return reads;
    }

    void check(long, bool) override {}
    float linkx(int) override { return static_cast<float>(x); }
    float linky(int) override { return static_cast<float>(y); }
    int links() override { return 1; }
    long done() override { return frames; }
};

std::unique_ptr<program> model(const programtype *entry)
{
    const std::string name = entry->name;
    if (name == "fintrail")
        return std::make_unique<fintrailrun>();
    if (name == "beadtrail")
        return std::make_unique<beadtrailrun>();
    return std::make_unique<plainrun>(entry);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string name = argc > 1 ? argv[1] : "";
    const programtype *entry = findprogram(name.c_str());
    if (!entry) {
        std::fprintf(stderr, "usage: soak %s [frames|steps [seed]]\n", programnames().c_str());
        return 2;
    }
    runstate run;
    run.goal = argc > 2 ? std::atol(argv[2]) : 10000000;
    run.walk = {argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261222, 160, 100};
    if (run.walk.state == 0)
        run.walk.state = 1;
    // The program reads its pictures from its own folder.
    const std::string folder = std::string(TRAILS_SOURCE) + "/" + name;
    if (entry->pictures[0] && chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        return 1;
    }
    const std::unique_ptr<program> prog = model(entry);
    run.prog = prog.get();

    sim_boot();
    sim_source(mouse, &run);
    const auto t0 = std::chrono::steady_clock::now();
    const int status = entry->main();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    if (status != 0 || run.prog->done() != run.goal || run.checks != run.frame)
        fail("the program did not run every frame", run.frame);
    if (sim_modes() != std::vector<uint8_t>{GRAPHICSMODE, 3})
        fail("the program did not end in the mode it started in", run.frame);
    if (sim_liveblocks() != 0)
        fail("blocks left allocated", run.frame);
    const long rssend = statuskb("VmRSS"), hwmend = statuskb("VmHWM");
    std::printf("%s: %ld frames", name.c_str(), run.frame);
    if (name == "fintrail")
        std::printf(" (%ld steps)", run.prog->done());
    std::printf(", %ld link checks and %ld screen checks passed, %ld blocks allocated and freed, %.1f s\n", run.checks,
                run.frame / CHECKEVERY + (run.frame % CHECKEVERY != 0), sim_allocs(), seconds);
    if (run.frame >= SETTLED)
        std::printf("resident memory at frame %ld: %ld kB (peak %ld kB); at the end: %ld kB (peak %ld kB)\n", SETTLED,
                    run.rssstart, run.hwmstart, rssend, hwmend);
    if (!SANITIZED && run.frame >= RSSRUN && hwmend > run.hwmstart + 1024)
        fail("resident memory grew", run.frame);
    return 0;
}
