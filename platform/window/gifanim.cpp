#include "gifanim.h"

#include <cstring>

#include "vgapalette.h"

namespace {

constexpr int SCREENW = 320;
constexpr int CLEARCODE = 256;
constexpr int ENDCODE = 257;
constexpr int CODEMOST = 4095; // the last code 12 bits hold
constexpr int HASHSIZE = 8192; // a power of two above CODEMOST

// The LZW coder of one image: codes packed from the low bit into data
// sub-blocks of up to 255 bytes. Strings are keyed by their prefix's code
// and the next index, in an open-addressed table.
struct lzwtype {
    std::FILE *fp;
    bool ok = true;
    uint32_t bits = 0; // pending bits, low first
    int count = 0;     // how many
    int size = 9;      // code size
    int next = ENDCODE + 1;
    uint8_t block[256];
    int blocklen = 0;
    int32_t keys[HASHSIZE];
    int16_t codes[HASHSIZE];
};

void putbyte(lzwtype *z, uint8_t b)
{
    z->block[1 + z->blocklen++] = b;
    if (z->blocklen == 255) {
        z->block[0] = 255;
        z->ok = z->ok && std::fwrite(z->block, 1, 256, z->fp) == 256;
        z->blocklen = 0;
    }
}

void putcode(lzwtype *z, int code)
{
    z->bits |= static_cast<uint32_t>(code) << z->count;
    for (z->count += z->size; z->count >= 8; z->count -= 8, z->bits >>= 8)
        putbyte(z, static_cast<uint8_t>(z->bits));
    // The decoder widens its codes when its table reaches the next power of
    // two, one code after the coder adds the entry.
    if (z->next >= (1 << z->size) && z->size < 12)
        z->size++;
}

void restart(lzwtype *z)
{
    std::memset(z->keys, 0xff, sizeof z->keys);
    z->next = ENDCODE + 1;
}

void clearcodes(lzwtype *z)
{
    putcode(z, CLEARCODE);
    restart(z);
    z->size = 9;
}

// Codes the pixels, minimum code size 8, and ends the sub-blocks.
bool lzw(std::FILE *fp, const uint8_t *pixels, long n)
{
    static lzwtype z; // 48 KB: kept off the stack
    z = lzwtype();
    z.fp = fp;
    z.ok = std::fputc(8, fp) != EOF;
    restart(&z);
    clearcodes(&z);
    int prefix = pixels[0];
    for (long i = 1; i < n; i++) {
        const int32_t key = prefix << 8 | pixels[i];
        uint32_t h = static_cast<uint32_t>(key * 2654435761u) >> 19;
        while (z.keys[h] >= 0 && z.keys[h] != key)
            h = (h + 1) & (HASHSIZE - 1);
        if (z.keys[h] == key) {
            prefix = z.codes[h];
            continue;
        }
        putcode(&z, prefix);
        if (z.next > CODEMOST - 1) {
            clearcodes(&z);
        } else {
            z.keys[h] = key;
            z.codes[h] = static_cast<int16_t>(z.next++);
        }
        prefix = pixels[i];
    }
    putcode(&z, prefix);
    putcode(&z, ENDCODE);
    if (z.count > 0)
        putbyte(&z, static_cast<uint8_t>(z.bits));
    // The last sub-block, if any, and the empty one that ends them.
    z.block[0] = static_cast<uint8_t>(z.blocklen);
    const std::size_t last = z.blocklen ? static_cast<std::size_t>(z.blocklen) + 1 : 0;
    z.ok = z.ok && std::fwrite(z.block, 1, last, fp) == last;
    return z.ok && std::fputc(0, fp) != EOF;
}

bool putbytes(gifanimtype *g, const void *bytes, std::size_t n)
{
    g->failed = g->failed || std::fwrite(bytes, 1, n, g->fp) != n;
    return !g->failed;
}

bool putpalette(gifanimtype *g, const uint8_t dac[256][3])
{
    uint8_t rgb[256][3];
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            rgb[i][c] = widen6(dac[i][c]);
    return putbytes(g, rgb, sizeof rgb);
}

void put16(uint8_t *at, int v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// The header, the screen with the first palette, and the loop for ever.
bool putstart(gifanimtype *g, const uint8_t dac[256][3], bool palette)
{
    uint8_t screen[13] = {'G', 'I', 'F', '8', '9', 'a'};
    put16(screen + 6, g->width);
    put16(screen + 8, g->height);
    screen[10] = palette ? 0xf7 : 0x70; // a global table of 256, 8 bits
    static const uint8_t loop[] = {0x21, 0xff, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                   'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    return putbytes(g, screen, sizeof screen) && (!palette || putpalette(g, dac)) &&
           (!palette || putbytes(g, loop, sizeof loop));
}

// Screen row y of the 4:3 picture shows video memory row y * 5 / (6 * scale).
void scaleframe(gifanimtype *g, const uint8_t *vram)
{
    for (int y = 0; y < g->height; y++) {
        const uint8_t *src = vram + (y * 5 / (6 * g->scale)) * SCREENW;
        uint8_t *dst = g->cur.data() + static_cast<std::size_t>(y) * g->width;
        for (int x = 0; x < g->width; x++)
            dst[x] = src[x / g->scale];
    }
}

struct recttype {
    int left, top, right, bottom; // inclusive; right < left when nothing changed
};

recttype changed(const gifanimtype *g)
{
    recttype r = {g->width, g->height, -1, -1};
    for (int y = 0; y < g->height; y++) {
        const uint8_t *a = g->cur.data() + static_cast<std::size_t>(y) * g->width;
        const uint8_t *b = g->prev.data() + static_cast<std::size_t>(y) * g->width;
        if (std::memcmp(a, b, static_cast<std::size_t>(g->width)) == 0)
            continue;
        int x0 = 0, x1 = g->width - 1;
        while (a[x0] == b[x0])
            x0++;
        while (a[x1] == b[x1])
            x1--;
        r.left = x0 < r.left ? x0 : r.left;
        r.right = x1 > r.right ? x1 : r.right;
        r.top = y < r.top ? y : r.top;
        r.bottom = y;
    }
    return r;
}

// An index that no changed pixel of r takes, or -1.
int freeindex(const gifanimtype *g, const recttype &r)
{
    bool used[256] = {};
    for (int y = r.top; y <= r.bottom; y++)
        for (int x = r.left; x <= r.right; x++) {
            const std::size_t i = static_cast<std::size_t>(y) * g->width + x;
            if (g->cur[i] != g->prev[i])
                used[g->cur[i]] = true;
        }
    for (int c = 0; c < 256; c++)
        if (!used[c])
            return c;
    return -1;
}

// The frame's control block: shown for delay, kept under the next, and
// its transparent index.
bool putcontrol(gifanimtype *g, int delay, int clear)
{
    uint8_t gce[8] = {0x21, 0xf9, 4, static_cast<uint8_t>(clear >= 0 ? 0x05 : 0x04)};
    put16(gce + 4, delay);
    gce[6] = static_cast<uint8_t>(clear >= 0 ? clear : 0);
    return putbytes(g, gce, sizeof gce);
}

bool putimage(gifanimtype *g, const recttype &r, int clear, const uint8_t dac[256][3], bool local)
{
    uint8_t desc[10] = {0x2c};
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    put16(desc + 1, r.left);
    put16(desc + 3, r.top);
    put16(desc + 5, w);
    put16(desc + 7, h);
    desc[9] = local ? 0x87 : 0;
    if (!putbytes(g, desc, sizeof desc) || (local && !putpalette(g, dac)))
        return false;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = r.top; y <= r.bottom; y++)
        for (int x = r.left; x <= r.right; x++) {
            const std::size_t i = static_cast<std::size_t>(y) * g->width + x;
            const bool same = clear >= 0 && g->cur[i] == g->prev[i];
            pixels[static_cast<std::size_t>(y - r.top) * w + (x - r.left)] =
                same ? static_cast<uint8_t>(clear) : g->cur[i];
        }
    g->failed = g->failed || !lzw(g->fp, pixels.data(), static_cast<long>(pixels.size()));
    return !g->failed;
}

} // namespace

bool gifopen(gifanimtype *g, std::FILE *fp, int scale)
{
    *g = gifanimtype{};
    g->fp = fp;
    g->scale = scale;
    g->width = SCREENW * scale;
    g->height = SCREENW * 3 / 4 * scale;
    g->prev.assign(static_cast<std::size_t>(g->width) * g->height, 0);
    g->cur = g->prev;
    return true;
}

bool gifframe(gifanimtype *g, const uint8_t *vram, const uint8_t dac[256][3], int delay)
{
    if (g->failed)
        return false;
    if (g->frames == 0) {
        if (!putstart(g, dac, true))
            return false;
        std::memcpy(g->global, dac, sizeof g->global);
    }
    scaleframe(g, vram);
    // A whole frame first and whenever the palette changed, since the
    // pixels kept from the frame before would change colour too.
    const bool whole = g->frames == 0 || std::memcmp(dac, g->lastdac, sizeof g->lastdac) != 0;
    recttype r = whole ? recttype{0, 0, g->width - 1, g->height - 1} : changed(g);
    if (r.right < r.left)
        r = {0, 0, 0, 0}; // nothing changed: one pixel, as it is, keeps the timing
    const int clear = whole ? -1 : freeindex(g, r);
    const bool local = std::memcmp(dac, g->global, sizeof g->global) != 0;
    const bool ok = putcontrol(g, delay, clear) && putimage(g, r, clear, dac, local);
    g->prev.swap(g->cur);
    std::memcpy(g->lastdac, dac, sizeof g->lastdac);
    g->frames++;
    return ok;
}

bool gifclose(gifanimtype *g)
{
    if (g->frames == 0 && !g->failed)
        putstart(g, nullptr, false);
    const uint8_t trailer = 0x3b;
    g->failed = !putbytes(g, &trailer, 1) || std::fflush(g->fp) != 0;
    return !g->failed;
}
