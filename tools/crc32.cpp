#include "crc32.h"

namespace {

struct crctable {
    uint32_t t[256];
};

constexpr crctable maketable()
{
    crctable c{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t v = i;
        for (int k = 0; k < 8; k++)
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
    for (std::size_t i = 0; i < n; i++)
        c = TABLE.t[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return ~c;
}
