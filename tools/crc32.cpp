#include "crc32.h"

namespace {

// The remainders of the 16 values of four bits: a small table, as the DOS
// check build has little room in its segment; two steps a byte.
struct crctable {
    uint32_t t[16];
};

constexpr crctable maketable()
{
    crctable c{};
    for (uint32_t i = 0; i < 16; i++) {
        uint32_t v = i;
        for (int k = 0; k < 4; k++)
            v = v & 1 ? 0xedb88320u ^ (v >> 1) : v >> 1;
        c.t[i] = v;
    }
    return c;
}

constexpr crctable TABLE = maketable();

} // namespace

uint32_t crc32(const uint8_t *data, std::size_t n)
{
    uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; i++) {
        c ^= data[i];
        c = TABLE.t[c & 15] ^ (c >> 4);
        c = TABLE.t[c & 15] ^ (c >> 4);
    }
    return ~c;
}
