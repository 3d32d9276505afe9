// Path files of arbitrary bytes, read from a real file as trailrec reads
// them: either refused with a message, or a list of at most MAXFRAMES
// samples on the screen; a file read twice gives the same answer.
#include <unistd.h>

#include <string>

#include "fuzzcheck.h"
#include "trailpath.h"

namespace {

std::string path;

void removefile()
{
    unlink(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/pathfile_fuzz." + std::to_string(getpid()) + ".txt";
    std::atexit(removefile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    CHECK(f != nullptr);
    CHECK(std::fwrite(data, 1, size, f) == size);
    CHECK(std::fclose(f) == 0);
    std::vector<pathpoint> samples, again;
    std::string err, err2;
    const bool ok = readpath(path.c_str(), &samples, &err);
    CHECK(ok == err.empty());
    CHECK(readpath(path.c_str(), &again, &err2) == ok && err2 == err);
    if (!ok)
        return 0;
    CHECK(!samples.empty() && static_cast<long>(samples.size()) <= MAXFRAMES && samples.size() == again.size());
    for (std::size_t i = 0; i < samples.size(); i++) {
        const pathpoint &p = samples[i];
        CHECK(p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 200);
        CHECK(p.x == again[i].x && p.y == again[i].y && p.buttons == again[i].buttons);
    }
    return 0;
}
