// line and polygon on arbitrary vertex lists, every write mode, over a
// guarded target. Checked against the plain rules of drawref.h, and:
// a fill holds its outline, XOR twice restores the target, a refused span
// table returns 1 with the target untouched, no block is left behind.
#include "draw.h"
#include "drawref.h"
#include "fuzzcheck.h"
#include "simpc.h"

namespace {

uint8_t before[fuzz::FRAME], expect[fuzz::FRAME], fill[fuzz::FRAME];

// Near the screen, where the drawing happens, or (for a wide shape) any
// int16; walks between far-apart vertices are long, so they are the rarer.
int16_t coordinate(fuzz::reader &in, bool wide)
{
    return wide ? in.take<int16_t>() : static_cast<int16_t>(in.range(-40, 359));
}

void checkline(const int16_t *x, const int16_t *y, uint8_t colour, WriteMode mode)
{
    uint8_t *t = vmem;
    std::memcpy(before, t, fuzz::FRAME);
    std::memcpy(expect, t, fuzz::FRAME);
    refline(expect, x[0], y[0], x[1], y[1], colour, mode);
    line(x[0], y[0], x[1], y[1], colour, mode);
    CHECK(fuzz::sameframe(t, expect));
    CHECK(fuzz::guardsintact());
    if (mode == 1) {
        line(x[0], y[0], x[1], y[1], colour, mode);
        CHECK(fuzz::sameframe(t, before));
    }
}

void checkpolygon(const int16_t *x, const int16_t *y, int16_t n, uint8_t colour, WriteMode mode)
{
    uint8_t *t = vmem;
    std::memcpy(before, t, fuzz::FRAME);
    std::memcpy(expect, t, fuzz::FRAME);
    refpolygon(expect, x, y, n, colour, mode);
    const long allocs = sim_allocs();
    CHECK(polygon(x, y, n, colour, mode) == 0);
    CHECK(fuzz::sameframe(t, expect));
    CHECK(fuzz::guardsintact());
    CHECK(sim_liveblocks() == 0);
    CHECK(sim_allocs() == allocs + (mode == 4 ? 0 : 1));
    if (mode == 1) {
        CHECK(polygon(x, y, n, colour, mode) == 0);
        CHECK(fuzz::sameframe(t, before));
    }

    // A fill holds every on-screen pixel of its outline.
    std::memset(t, 0, fuzz::FRAME);
    CHECK(polygon(x, y, n, 1, 0) == 0);
    std::memcpy(fill, t, fuzz::FRAME);
    std::memset(t, 0, fuzz::FRAME);
    CHECK(polygon(x, y, n, 1, 4) == 0);
    for (std::size_t i = 0; i < fuzz::FRAME; i++)
        CHECK(t[i] == 0 || fill[i] == 1);

    // The span table refused: nothing drawn, 1 returned (outlines take none).
    if (mode != 4) {
        std::memcpy(t, before, fuzz::FRAME);
        sim_refusealloc(sim_allocs() + 1);
        CHECK(polygon(x, y, n, colour, mode) == 1);
        CHECK(fuzz::sameframe(t, before));
        CHECK(sim_liveblocks() == 0);
        sim_boot(); // forgets the refusal
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool booted = (sim_boot(), vmem = fuzz::guardedtarget(), true);
    (void)booted;
    fuzz::reader in{data, size};
    const uint8_t shape = in.byte();
    const uint8_t colour = in.byte();
    const auto mode = in.take<WriteMode>();
    fuzz::fillpattern(vmem, in.take<uint16_t>());
    const auto n = static_cast<int16_t>(shape & 1 ? 2 : in.range(1, 64));
    const bool wide = shape >= 224;
    int16_t x[64], y[64];
    for (int i = 0; i < n; i++) {
        x[i] = coordinate(in, wide);
        y[i] = coordinate(in, wide);
    }
    if (shape & 1)
        checkline(x, y, colour, mode);
    else
        checkpolygon(x, y, n, colour, mode);
    return 0;
}
