// fuzzcheck.h - what the fuzz targets share.
//
//   CHECK(cond)       abort with the condition's text when it fails: a finding
//   guardedtarget()   a 64000-byte drawing target with guard bytes on both
//                     sides, inside one heap block (so a write just past the
//                     target is seen even where the sanitizer's red zone is not)
//   guardsintact()    the guard bytes still hold their pattern
//   fillpattern(t, seed)   fills the 64000 bytes with a seed-given pattern
//   sameframe(a, b)   the two 64000-byte frames are equal; when not, how
//                     they differ on stderr (framediff.h)
//   reader            takes little-endian values from the front of the input,
//                     0 once it is used up (seeds are easy to write by hand)
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../framediff.h"

#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                             \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzz {

constexpr std::size_t FRAME = 64000;
constexpr std::size_t GUARD = 4096;
constexpr uint8_t GUARDBYTE = 0xa5;

inline uint8_t *guardblock()
{
    static uint8_t *const block = [] {
        auto *b = static_cast<uint8_t *>(std::malloc(GUARD + FRAME + GUARD));
        std::memset(b, GUARDBYTE, GUARD + FRAME + GUARD);
        return b;
    }();
    return block;
}

inline uint8_t *guardedtarget()
{
    return guardblock() + GUARD;
}

inline bool guardsintact()
{
    const uint8_t *b = guardblock();
    for (std::size_t i = 0; i < GUARD; i++)
        if (b[i] != GUARDBYTE || b[GUARD + FRAME + i] != GUARDBYTE)
            return false;
    return true;
}

// One colour for every fourth seed (so that zero-testing modes meet empty
// pixels), otherwise a window into fixed noise.
inline void fillpattern(uint8_t *t, uint32_t seed)
{
    static const uint8_t *const noise = [] {
        auto *n = static_cast<uint8_t *>(std::malloc(FRAME + 256));
        uint32_t v = 2463534242u;
        for (std::size_t i = 0; i < FRAME + 256; i++) {
            v ^= v << 13;
            v ^= v >> 17;
            v ^= v << 5;
            n[i] = static_cast<uint8_t>(v);
        }
        return n;
    }();
    if (seed % 4 == 0)
        std::memset(t, static_cast<int>(seed >> 2 & 0xff), FRAME);
    else
        std::memcpy(t, noise + (seed >> 2) % 256, FRAME);
}

// Says how they differ when they do.
inline bool sameframe(const uint8_t *a, const uint8_t *b)
{
    const std::string diff = framediff(a, b);
    if (!diff.empty())
        std::fprintf(stderr, "%s\n", diff.c_str());
    return diff.empty();
}

struct reader {
    const uint8_t *data;
    std::size_t size;

    template <typename T> T take()
    {
        uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); i++)
            v |= static_cast<uint64_t>(byte()) << (8 * i);
        T t;
        std::memcpy(&t, &v, sizeof t); // little-endian host
        return t;
    }
    // lo..hi; values beyond the range wrap around into it
    int range(int lo, int hi) { return lo + static_cast<int>(take<uint16_t>() % static_cast<unsigned>(hi - lo + 1)); }
    uint8_t byte()
    {
        if (size == 0)
            return 0;
        size--;
        return *data++;
    }
};

} // namespace fuzz
