// The picture loader on arbitrary bytes, read from a real file as the
// program opens it. A returned picture holds the file's header and the
// pixels it supplies, colour 0 for the rest, in a block of exactly
// 2 + width*height bytes (the sanitizer sees any access past it); a
// refused block gives null; no block and no open file is left behind.
// The loaded picture is then drawn as a sprite and tiled as a background.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "erase.h"
#include "fuzzcheck.h"
#include "picture.h"
#include "rotput.h"
#include "simpc.h"

namespace {

std::string path;

void removefile()
{
    unlink(path.c_str());
}

void writefile(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    CHECK(f != nullptr);
    CHECK(std::fwrite(data, 1, size, f) == size);
    CHECK(std::fclose(f) == 0);
}

void checkpicture(const Picture *pic, const uint8_t *data, size_t size)
{
    CHECK(pic[0] == data[0] && pic[1] == data[1]);
    const size_t pixels = static_cast<size_t>(pic[0]) * pic[1];
    const size_t given = std::min(pixels, size - 2);
    CHECK(std::memcmp(pic + 2, data + 2, given) == 0);
    for (size_t i = given; i < pixels; i++)
        CHECK(pic[2 + i] == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/picture_fuzz." + std::to_string(getpid()) + ".pic";
    std::atexit(removefile);
    sim_boot();
    vmem = fuzz::guardedtarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writefile(data, size);
    Picture *pic = loadptrpic(path.c_str());
    if (size < 2) {
        CHECK(pic == nullptr); // no header, no picture
    } else {
        CHECK(pic != nullptr);
        checkpicture(pic, data, size);
        std::memset(vmem, 0, fuzz::FRAME);
        rotput(160, 100, pic[0] >> 1, pic[1] >> 1, 0.5f, 1.0f, pic, 0);
        erase(0, 0, 79, 59, 0, 0, pic);
        CHECK(fuzz::guardsintact());
        dos_free(pic);
        sim_refusealloc(sim_allocs() + 1);
        CHECK(loadptrpic(path.c_str()) == nullptr);
    }
    CHECK(sim_liveblocks() == 0);
    sim_boot(); // forgets the refusal
    return 0;
}
