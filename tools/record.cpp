#include "record.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "crc32.h"
#include "gifanim.h"
#include "outfile.h"
#include "screen.h"
#include "simpc.h"
#include "vgapalette.h"

namespace {

// Reads the programs may make after the click (the wait for the release).
constexpr long ENDREADS = 1000;
// Settling a looping path runs at most this many loops, and about this
// many frames.
constexpr long SETTLELOOPS = 50;
constexpr long SETTLEFRAMES = 20000;

// The run in progress, which the simulated PC's callbacks are handed.
struct runstate {
    const recording *rec = nullptr;
    gifanimtype enc;
    pathpoint cur{};     // the sample every read answers now
    long nexttest = 0;   // read number of the next button test
    long frame = 0;      // the frame that test starts
    long last = 0;       // the frame before which the recorder clicks
    long endread = -1;   // the test that saw the click
    bool failed = false; // the GIF could not be written
    // A settling run records nothing: it measures how far the picture at
    // the start of each loop is from the one a loop later.
    bool settling = false;
    std::vector<uint8_t> loopstart;
    std::vector<long> seams;     // pixels that differ, loop by loop
    int stderrfd = -1;           // standard error while the settling run has it
    std::FILE *crcout = nullptr; // where the checksum lines go, if they do
    long crcframes = 0;          // and how many have gone
};

pathpoint sample(const runstate &run, long k)
{
    const std::vector<pathpoint> &p = run.rec->path;
    const long n = static_cast<long>(p.size());
    return p[static_cast<std::size_t>(run.rec->cyclic ? k % n : (k < n ? k : n - 1))];
}

// At the start of a loop: the seam of the loop before; a loop that comes
// back exactly ends the run.
void noteloop(runstate &run)
{
    const uint8_t *vram = vga_memory();
    if (!run.loopstart.empty()) {
        long d = 0;
        for (std::size_t i = 0; i < run.loopstart.size(); i++)
            d += run.loopstart[i] != vram[i];
        run.seams.push_back(d);
        if (d == 0)
            run.last = run.frame;
    }
    run.loopstart.assign(vram, vram + SCREENSIZE);
}

// At a button test the frame before it has been shown.
void onread(void *ctx, long read)
{
    runstate &run = *static_cast<runstate *>(ctx);
    if (read != run.nexttest || run.endread >= 0 || run.failed)
        return;
    if (run.settling) {
        if (run.frame > 0 && (run.frame - 1) % static_cast<long>(run.rec->path.size()) == 0)
            noteloop(run);
        return;
    }
    if (run.frame <= run.rec->skip)
        return;
    if (run.crcout) {
        if (std::fprintf(run.crcout, "%08x\n", static_cast<unsigned>(crc32(vga_memory(), SCREENSIZE))) < 0)
            run.failed = true;
        run.crcframes++;
        return;
    }
    uint8_t dac[256][3];
    for (int i = 0; i < 256; i++)
        std::memcpy(dac[i], sim_dac(static_cast<uint8_t>(i)), 3);
    if (!gifframe(&run.enc, vga_memory(), dac, run.rec->delay))
        run.failed = true;
}

// Silences standard error, or gives it back: what the program says in the
// settling run it says again in the recorded one.
void hush(runstate &run, bool quiet)
{
    std::fflush(stderr);
    if (quiet && run.stderrfd < 0) {
        run.stderrfd = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    } else if (!quiet && run.stderrfd >= 0) {
        dup2(run.stderrfd, STDERR_FILENO);
        close(run.stderrfd);
        run.stderrfd = -1;
    }
}

mousestate pointer(void *ctx, long read)
{
    runstate &run = *static_cast<runstate *>(ctx);
    const mousestate released = {0, static_cast<int16_t>(2 * run.cur.x), run.cur.y};
    if (run.endread >= 0) {
        if (read > run.endread + ENDREADS) {
            hush(run, false);
            std::fprintf(stderr, "trailrec: %s kept running after the click\n", run.rec->prog->name);
            std::exit(1);
        }
        return released;
    }
    if (read != run.nexttest)
        return released;
    const pathpoint next = sample(run, run.frame);
    if (run.failed || run.frame == run.last || next.buttons) {
        run.endread = read;
        return {1, released.x, released.y};
    }
    run.nexttest = read + run.rec->prog->framereads(run.cur.x, run.cur.y, next.x, next.y);
    run.cur = next;
    run.frame++;
    return {0, static_cast<int16_t>(2 * run.cur.x), run.cur.y};
}

// Runs the program along the path on a fresh simulated PC, with run set
// up but for the path's start; true when it ended at a click.
bool drive(const recording &rec, runstate &run)
{
    run.rec = &rec;
    run.cur = sample(run, 0);
    run.nexttest = STARTREADS;
    sim_boot();
    sim_source(pointer, &run);
    sim_onread(onread, &run);
    rec.prog->main();
    sim_source(nullptr, nullptr);
    sim_onread(nullptr, nullptr);
    return run.endread >= 0;
}

// The whole loops to skip before a looping path's recording, so that its
// last frame leads back to its first as closely as the chain allows: the
// loop, among the first SETTLELOOPS (fewer for long loops), whose start
// differs least from the next loop's start. 0 when the program ends by
// itself (the recorded run says why).
long settleskip(const recording &rec)
{
    const long n = static_cast<long>(rec.path.size());
    const long loops = std::max(1L, std::min(SETTLELOOPS, SETTLEFRAMES / n));
    runstate run;
    run.settling = true;
    run.last = (loops + 1) * n + 1;
    hush(run, true);
    drive(rec, run);
    hush(run, false);
    const auto best = std::min_element(run.seams.begin(), run.seams.end());
    return best == run.seams.end() ? 0 : (best - run.seams.begin()) * n;
}

// Why a run that wrote its frames failed, or nothing: it must end at a
// click, after at least one frame.
std::string ending(const recording &rec, long frames, bool clicked)
{
    if (!clicked)
        return std::string(rec.prog->name) + " ended by itself after " + std::to_string(frames) + " frames";
    if (frames == 0)
        return "the path clicks before the first frame recorded";
    return "";
}

// The run with a checksum line a frame instead of a GIF.
bool runcrc(const recording &rec, std::FILE *fp, long *made, std::string *err)
{
    runstate run;
    run.last = rec.skip + rec.frames;
    run.crcout = fp;
    const bool clicked = drive(rec, run);
    *made = run.crcframes;
    *err = run.failed ? std::strerror(errno) : ending(rec, run.crcframes, clicked);
    return err->empty();
}

bool runprog(const recording &rec, std::FILE *fp, long *made, std::string *err)
{
    if (rec.crc)
        return runcrc(rec, fp, made, err);
    runstate run;
    run.last = rec.skip + rec.frames;
    gifanimtype &g = run.enc;
    gifopen(&g, fp, rec.scale);
    const bool clicked = drive(rec, run);
    *made = g.frames;
    const bool ok = gifclose(&g);
    *err = !ok ? std::strerror(errno) : ending(rec, g.frames, clicked);
    return err->empty();
}

} // namespace

bool record(const recording &rec, const char *out, long *made, std::string *err)
{
    *made = 0;
    recording take = rec;
    if (rec.settle && rec.cyclic)
        take.skip = settleskip(rec);
    outfile file;
    if (!outopen(&file, out)) {
        *err = outfault(file, out);
        return false;
    }
    if (!runprog(take, file.fp, made, err)) {
        if (file.err) // the encoder knows no file name
            *err = outfault(file, out);
        outdrop(&file);
        return false;
    }
    if (!outcommit(&file)) {
        *err = outfault(file, out);
        return false;
    }
    return true;
}
