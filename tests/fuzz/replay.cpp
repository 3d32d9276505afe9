// replay - a fuzz target's checks without the fuzzer, for the test suite:
// runs the target on every file of the folders and files named, and on
// `mutations` variants of each (a few bytes changed, the input cut short or
// extended, from a fixed seed), so that the suite checks the properties
// the fuzzing checks, on the committed corpus and beyond it.
//   <name>_replay [-m mutations] path...
// A failed check aborts after naming the input; status 1 when no input was
// found.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace fs = std::filesystem;

namespace {

char current[4096];

void onabort(int)
{
    const char *what = "replay: the checks failed on ";
    ssize_t ignored = write(2, what, std::strlen(what));
    ignored = write(2, current, std::strlen(current));
    ignored = write(2, "\n", 1);
    (void)ignored;
    signal(SIGABRT, SIG_DFL);
}

uint32_t nextrandom(uint32_t *s)
{
    *s ^= *s << 13;
    *s ^= *s >> 17;
    *s ^= *s << 5;
    return *s;
}

std::vector<uint8_t> mutate(std::vector<uint8_t> in, uint32_t *seed)
{
    const uint32_t kind = nextrandom(seed) % 8;
    if (kind == 0 && !in.empty())
        in.resize(nextrandom(seed) % in.size());
    else if (kind == 1)
        for (uint32_t n = 1 + nextrandom(seed) % 16; n > 0; n--)
            in.push_back(static_cast<uint8_t>(nextrandom(seed)));
    for (uint32_t n = in.empty() ? 0 : 1 + nextrandom(seed) % 4; n > 0; n--)
        in[nextrandom(seed) % in.size()] = static_cast<uint8_t>(nextrandom(seed));
    return in;
}

void runone(const std::string &name, const std::vector<uint8_t> &data)
{
    static const uint8_t none = 0; // an empty input, like the fuzzer's, still has an address
    std::snprintf(current, sizeof current, "%s", name.c_str());
    LLVMFuzzerTestOneInput(data.empty() ? &none : data.data(), data.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    signal(SIGABRT, onabort);
    long mutations = 0;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-m") && i + 1 < argc) {
            mutations = std::atol(argv[++i]);
        } else if (fs::is_directory(argv[i])) {
            for (const auto &e : fs::directory_iterator(argv[i]))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.push_back(argv[i]);
        }
    }
    std::sort(files.begin(), files.end());
    uint32_t seed = 2463534242u;
    for (const fs::path &f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", f.c_str());
            return 1;
        }
        const std::vector<uint8_t> data(std::istreambuf_iterator<char>(in), {});
        runone(f.string(), data);
        for (long m = 0; m < mutations; m++)
            runone(f.string() + " mutated (seed " + std::to_string(seed) + ")", mutate(data, &seed));
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::printf("replay: %zu inputs and %ld mutations of each passed\n", files.size(), mutations);
    return 0;
}
