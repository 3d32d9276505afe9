#include "palpng.h"

#include <cerrno>
#include <cstring>

#include "crc32.h"

namespace {

constexpr uint32_t STOREDMOST = 65535; // a stored deflate block's longest data
constexpr uint32_t ADLERMOD = 65521;

// zlib's Adler-32, kept as its two sums.
struct adlertype {
    uint32_t a = 1, b = 0;
};

void adleradd(adlertype *s, const uint8_t *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++) {
        s->a = (s->a + p[i]) % ADLERMOD;
        s->b = (s->b + s->a) % ADLERMOD;
    }
}

uint8_t *put32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
    return p + 4;
}

// A chunk of n bytes of data: `typed` holds its type and then the data.
bool chunk(std::FILE *f, const uint8_t *typed, uint32_t n)
{
    uint8_t length[4], crc[4];
    put32(length, n);
    put32(crc, crc32(typed, n + 4));
    return std::fwrite(length, 1, 4, f) == 4 && std::fwrite(typed, 1, n + 4, f) == n + 4 &&
           std::fwrite(crc, 1, 4, f) == 4;
}

// The image data before compression: each row led by its filter type, 0.
struct rowstype {
    const uint8_t *pixels;
    uint64_t w, total, at; // at: bytes of the total given so far
};

void rowstake(rowstype *r, uint8_t *dst, uint32_t n)
{
    while (n > 0) {
        const uint64_t row = r->at / (r->w + 1), col = r->at % (r->w + 1);
        uint32_t len = 1;
        if (col == 0) {
            *dst = 0;
        } else {
            len = static_cast<uint32_t>(r->w + 1 - col < n ? r->w + 1 - col : n);
            std::memcpy(dst, r->pixels + row * r->w + col - 1, len);
        }
        dst += len;
        n -= len;
        r->at += len;
    }
}

// The zlib stream in IDAT chunks, one stored block each: the first starts
// with the stream's header, the last ends with its Adler-32.
bool imagedata(std::FILE *f, rowstype *rows)
{
    static uint8_t buf[4 + 2 + 5 + STOREDMOST + 4];
    std::memcpy(buf, "IDAT", 4);
    adlertype adler;
    bool first = true;
    do {
        uint8_t *p = buf + 4;
        if (first) {
            *p++ = 0x78; // deflate, 32 KB window
            *p++ = 0x01; // no dictionary, fastest: header a multiple of 31
        }
        const uint64_t left = rows->total - rows->at;
        const uint32_t n = static_cast<uint32_t>(left < STOREDMOST ? left : STOREDMOST);
        const bool last = n == left;
        *p++ = last ? 1 : 0; // stored block, final or not
        *p++ = static_cast<uint8_t>(n);
        *p++ = static_cast<uint8_t>(n >> 8);
        *p++ = static_cast<uint8_t>(~n);
        *p++ = static_cast<uint8_t>(~n >> 8);
        rowstake(rows, p, n);
        adleradd(&adler, p, n);
        p += n;
        if (last)
            p = put32(p, adler.b << 16 | adler.a);
        if (!chunk(f, buf, static_cast<uint32_t>(p - buf - 4)))
            return false;
        first = false;
    } while (rows->at < rows->total);
    return true;
}

} // namespace

bool palpng(std::FILE *f, const uint8_t *pixels, int w, int h, const uint8_t pal[][3], int ncolours)
{
    if (w <= 0 || h <= 0 || ncolours < 1 || ncolours > 256) {
        errno = EINVAL;
        return false;
    }
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[4 + 13] = {'I', 'H', 'D', 'R'};
    put32(put32(header + 4, static_cast<uint32_t>(w)), static_cast<uint32_t>(h));
    header[12] = 8; // bits per index
    header[13] = 3; // colour type: palette
    uint8_t colours[4 + 256 * 3] = {'P', 'L', 'T', 'E'};
    std::memcpy(colours + 4, pal, 3 * static_cast<std::size_t>(ncolours));
    static const uint8_t end[4] = {'I', 'E', 'N', 'D'};
    rowstype rows = {pixels, static_cast<uint64_t>(w), static_cast<uint64_t>(h) * (static_cast<uint64_t>(w) + 1), 0};
    const bool ok = std::fwrite(signature, 1, 8, f) == 8 && chunk(f, header, 13) &&
                    chunk(f, colours, 3 * static_cast<uint32_t>(ncolours)) && imagedata(f, &rows) && chunk(f, end, 0);
    return ok && std::fflush(f) == 0 && !std::ferror(f);
}
