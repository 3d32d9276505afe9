// dosref - the picture a program shows on the simulated PC with the
// pointer left at the driver's reset position (320, 100): the reference
// for the same program on DOS.
//
//   dosref NAME OUT
// runs the program of that name (from the current directory, which holds
// its pictures) for a while with the pointer still, then clicks, and writes to
// OUT the 64000 bytes of the last picture shown in mode 13h followed by the
// 256 DAC entries (three 6-bit components each). Exit status 1 when the
// picture kept changing.
#include <cstdio>
#include <cstring>
#include <vector>

#include "programs.h"
#include "simpc.h"

int main(int argc, char **argv)
{
    const programtype *prog = argc == 3 ? findprogram(argv[1]) : nullptr;
    if (!prog) {
        std::fprintf(stderr, "usage: dosref %s OUT\n", programnames().c_str());
        return 2;
    }
    const mousestep steps[] = {{320, 100, 0, 400}, {320, 100, 1, 5}, {320, 100, 0, 1}};
    sim_boot();
    sim_script(steps, 3);
    sim_capture(true);
    prog->main();
    // Pictures are captured when they change; the mode 3 screen may come
    // last. A settled picture stops changing within a few frames.
    const auto &frames = sim_frames();
    if (frames.size() > 50) {
        std::fprintf(stderr, "dosref: the picture has not settled (%zu changes)\n", frames.size());
        return 1;
    }
    const std::vector<uint8_t> blank(64000, 0);
    const std::vector<uint8_t> *shown = nullptr;
    for (const auto &f : frames)
        if (f != blank)
            shown = &f;
    if (!shown) {
        std::fprintf(stderr, "dosref: the program showed nothing\n");
        return 1;
    }
    std::vector<uint8_t> data(*shown);
    for (int i = 0; i < 256; i++)
        data.insert(data.end(), sim_dac(static_cast<uint8_t>(i)), sim_dac(static_cast<uint8_t>(i)) + 3);
    std::FILE *out = std::fopen(argv[2], "wb");
    const bool ok = out && std::fwrite(data.data(), data.size(), 1, out) == 1;
    if ((out && std::fclose(out) != 0) || !ok) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
