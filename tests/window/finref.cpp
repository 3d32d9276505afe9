// finref - fintrail on the simulated PC: the pictures the window must show.
//
//   finref OUT [X Y ...]
// runs fintrail with the pointer at the centre after the reset and then at
// each driver position X Y (x 0..639, y 0..199) in turn, clicks, and writes
// to OUT the 64000 bytes of video memory followed by the 256 DAC entries
// (three 6-bit components each) of the finished run.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fintrail.h"
#include "simpc.h"

namespace {

int16_t number(const char *text, long most)
{
    char *end;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < 0 || v > most) {
        std::fprintf(stderr, "finref: bad position \"%s\"\n", text);
        std::exit(2);
    }
    return static_cast<int16_t>(v);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: finref OUT [X Y ...]\n");
        return 2;
    }
    // Each position lasts long enough for a whole step.
    std::vector<mousestep> steps = {{320, 100, 0, 20}};
    for (int i = 2; i < argc; i += 2)
        steps.push_back({number(argv[i], 639), number(argv[i + 1], 199), 0, 20});
    const mousestep last = steps.back();
    steps.push_back({last.x, last.y, 1, 5});
    steps.push_back({last.x, last.y, 0, 1});
    sim_boot();
    sim_script(steps);
    fintrailmain();

    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(vga_memory(), 64000, 1, out) == 1;
    for (int i = 0; i < 256 && ok; i++)
        ok = std::fwrite(sim_dac(static_cast<uint8_t>(i)), 3, 1, out) == 1;
    if (std::fclose(out) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
