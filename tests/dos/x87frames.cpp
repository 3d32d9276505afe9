// x87frames - either program, whole, on the simulated PC along a random
// pointer walk, printing a digest of the pictures it shows. It is built
// twice: for the host as everything else, and with the DOS build's
// arithmetic (32-bit x87 code with the FPU at double precision, and
// dos/x87maths.cpp as the maths library); both must print the same.
//
//   x87frames fintrail|beadtrail READS SEED
// The pointer walks for READS status reads (small steps, runs along an
// axis, stops, jumps, edges), then a click ends the program. Every 7th
// read the video memory goes into the digest.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "beadtrail.h"
#include "fintrail.h"
#include "simpc.h"

namespace {

long reads;
std::mt19937 rng;
int16_t px = 320, py = 100;
int mode, left;
uint64_t digest = 14695981039346656037ull;
long pictures;

mousestate walk(void *, long read)
{
    if (read >= reads)
        return {static_cast<uint16_t>(read < reads + 50), px, py};
    if (rng() % 3 == 0) {
        if (left-- <= 0) {
            mode = static_cast<int>(rng() % 5);
            left = static_cast<int>(rng() % 40);
        }
        const int dx = static_cast<int>(rng() % 17) - 8, dy = static_cast<int>(rng() % 17) - 8;
        int x = px, y = py;
        switch (mode) {
        case 0: x += 2 * dx, y += dy; break;
        case 1: x += 2 * dx; break;
        case 2: y += dy; break;
        case 3: break;
        default:
            x = static_cast<int>(rng() % 8 == 0 ? (rng() % 2) * 639 : rng() % 640);
            y = static_cast<int>(rng() % 200);
        }
        px = static_cast<int16_t>(x < 0 ? 0 : x > 639 ? 639 : x);
        py = static_cast<int16_t>(y < 0 ? 0 : y > 199 ? 199 : y);
    }
    return {0, px, py};
}

void look(void *, long read)
{
    if (read % 7 != 0)
        return;
    const uint8_t *v = vga_memory();
    for (int i = 0; i < 64000; i++)
        digest = (digest ^ v[i]) * 1099511628211ull;
    pictures++;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "fintrail") != 0 && std::strcmp(argv[1], "beadtrail") != 0)) {
        std::fprintf(stderr, "usage: x87frames fintrail|beadtrail READS SEED\n");
        return 2;
    }
    // The FPU as the DOS start-up leaves it: double precision, nearest.
    const uint16_t cw = 0x027f;
    asm volatile("fldcw %0" : : "m"(cw));
    reads = std::atol(argv[2]);
    rng.seed(static_cast<uint32_t>(std::atol(argv[3])));
    sim_boot();
    sim_source(walk, nullptr);
    sim_onread(look, nullptr);
    if (argv[1][0] == 'b')
        beadtrailmain();
    else
        fintrailmain();
    std::printf("%s: digest %016llx of %ld pictures\n", argv[1], static_cast<unsigned long long>(digest), pictures);
    return 0;
}
