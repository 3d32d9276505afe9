// rotput, calcrotarea and erase on arbitrary pictures and arguments: NaN,
// infinities, huge and tiny scales, every mode byte, far-off centres and
// offsets, over a guarded target. Checked against the plain versions of
// spriteref.h, and: every pixel rotput changes lies in the clamped
// calcrotarea rectangle, erase over that rectangle gives back the tiled
// background, XOR twice restores the target. Pictures sit in blocks of
// their exact size, so any read past one is seen.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "erase.h"
#include "rotcorners.h"
#include "fuzzcheck.h"
#include "rotput.h"
#include "spriteref.h"
#include "turncache.h"

namespace {

using pixels = std::vector<uint8_t>;

int16_t value(fuzz::reader &in, int lo, int hi)
{
    if (in.byte() < 192)
        return static_cast<int16_t>(in.range(lo, hi));
    return in.take<int16_t>();
}

// Raw bits (NaN, infinities, denormals, anything), a value that matters,
// or a plain one from -span to span.
float number(fuzz::reader &in, float span)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    static const float special[] = {0.0f,
                                    -0.0f,
                                    1.0f,
                                    -1.0f,
                                    2.0f,
                                    0.5f,
                                    1.5707964f,
                                    3.1415927f,
                                    6.2831855f,
                                    -1.5707964f,
                                    1e-30f,
                                    -1e-30f,
                                    1e-3f,
                                    300.0f,
                                    1e9f,
                                    1e30f,
                                    -1e30f,
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::denorm_min(),
                                    inf,
                                    -inf,
                                    std::numeric_limits<float>::quiet_NaN()};
    switch (in.byte() % 4) {
    case 0: return in.take<float>();
    case 1: return special[in.byte() % (sizeof special / sizeof special[0])];
    default: return span * static_cast<float>(in.take<int16_t>()) / 32768.0f;
    }
}

// width, height, then pixels from the input while it lasts, then a pattern.
pixels picture(fuzz::reader &in, uint8_t w, uint8_t h)
{
    pixels pic(2 + static_cast<size_t>(w) * h);
    pic[0] = w;
    pic[1] = h;
    for (size_t i = 2; i < pic.size(); i++)
        pic[i] = in.size ? in.byte() : static_cast<uint8_t>((i * 37 + 11) ^ (i >> 3));
    return pic;
}

uint8_t before[fuzz::FRAME], expect[fuzz::FRAME];

struct recttype {
    int x1, y1, x2, y2;
};

recttype clamped(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    return {std::clamp<int>(x1, 0, 319), std::clamp<int>(y1, 0, 199), std::clamp<int>(x2, 0, 319),
            std::clamp<int>(y2, 0, 199)};
}

// Every byte of t outside r still equals `before`.
bool changedonlyin(const uint8_t *t, recttype r)
{
    for (int y = 0; y < 200; y++) {
        const size_t row = static_cast<size_t>(y) * 320;
        if (y < r.y1 || y > r.y2) {
            if (std::memcmp(t + row, before + row, 320) != 0)
                return false;
        } else if (std::memcmp(t + row, before + row, static_cast<size_t>(r.x1)) != 0 ||
                   std::memcmp(t + row + r.x2 + 1, before + row + r.x2 + 1, static_cast<size_t>(319 - r.x2)) != 0) {
            return false;
        }
    }
    return true;
}

struct spritecall {
    int16_t centerx, centery, xoffset, yoffset;
    float ang, scale;
    WriteMode mode;
};

// The target as it is into `before`, and as refrotput leaves it into
// `expect`; vmem stays on the target.
void expectplain(const spritecall &c, const Picture *pic)
{
    uint8_t *t = vmem;
    std::memcpy(before, t, fuzz::FRAME);
    std::memcpy(expect, t, fuzz::FRAME);
    setvmem(expect);
    refrotput(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, c.mode);
    setvmem(t);
}

void checkrotput(const spritecall &c, const Picture *pic)
{
    int16_t x1, y1, x2, y2, rx1, ry1, rx2, ry2;
    calcrotarea(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, &x1, &y1, &x2, &y2);
    refcalcrotarea(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, &rx1, &ry1, &rx2, &ry2);
    CHECK(x1 == rx1 && y1 == ry1 && x2 == rx2 && y2 == ry2);
    CHECK(x1 <= x2 && y1 <= y2);

    uint8_t *t = vmem;
    expectplain(c, pic);
    rotput(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, c.mode);
    CHECK(fuzz::sameframe(t, expect));
    CHECK(fuzz::guardsintact());
    CHECK(changedonlyin(t, clamped(x1, y1, x2, y2)));
    if (c.mode == 1) {
        rotput(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, c.mode);
        CHECK(fuzz::sameframe(t, before));
    }
    if (static_cast<uint8_t>(c.mode) > 6)
        CHECK(fuzz::sameframe(t, before));
}

// The cache lives from input to input, so that images of earlier pictures
// (often at the same address) are there to be shown by mistake. Each call
// is drawn twice: once as the image is made, once as it is found.
void checkturnput(const spritecall &c, const Picture *pic)
{
    static turncachetype cache{};
    uint8_t *t = vmem;
    expectplain(c, pic);
    if (!turnprepare(&cache, pic, c.xoffset, c.yoffset))
        return;
    for (int pass = 0; pass < 2; pass++) {
        std::memcpy(t, before, fuzz::FRAME);
        turnput(&cache, c.centerx, c.centery, c.ang, c.scale, c.mode);
        CHECK(fuzz::sameframe(t, expect));
        CHECK(fuzz::guardsintact());
    }
}

// The sprite program's frame in small: background, sprite, refill of the
// sprite's rectangle; the background must be back. (Outside the rectangle
// nothing changes, as checkrotput shows, so the background is laid there.)
void checkrestore(const spritecall &c, const Picture *pic, const Picture *back)
{
    uint8_t *t = vmem;
    int16_t x1, y1, x2, y2;
    calcrotarea(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, &x1, &y1, &x2, &y2);
    erase(x1, y1, x2, y2, 0, 0, back);
    std::memcpy(before, t, fuzz::FRAME);
    rotput(c.centerx, c.centery, c.xoffset, c.yoffset, c.ang, c.scale, pic, c.mode);
    erase(x1, y1, x2, y2, 0, 0, back);
    CHECK(fuzz::sameframe(t, before));
}

struct erasecall {
    int16_t x1, y1, x2, y2, xoffset, yoffset;
};

void checkerase(const erasecall &e, const Picture *back)
{
    uint8_t *t = vmem;
    std::memcpy(expect, t, fuzz::FRAME);
    setvmem(expect);
    referase(e.x1, e.y1, e.x2, e.y2, e.xoffset, e.yoffset, back);
    setvmem(t);
    erase(e.x1, e.y1, e.x2, e.y2, e.xoffset, e.yoffset, back);
    CHECK(fuzz::sameframe(t, expect));
    CHECK(fuzz::guardsintact());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t *const target = fuzz::guardedtarget();
    vmem = target;
    fuzz::reader in{data, size};
    spritecall c;
    c.centerx = value(in, -300, 620);
    c.centery = value(in, -300, 500);
    c.xoffset = value(in, -40, 300);
    c.yoffset = value(in, -40, 300);
    c.ang = number(in, 8.0f);
    c.scale = number(in, 4.0f);
    c.mode = in.take<WriteMode>();
    erasecall e;
    e.x1 = value(in, -40, 359);
    e.y1 = value(in, -40, 239);
    e.x2 = value(in, -40, 359);
    e.y2 = value(in, -40, 239);
    e.xoffset = value(in, -300, 300);
    e.yoffset = value(in, -300, 300);
    const uint16_t seed = in.take<uint16_t>();
    const uint8_t w = in.byte(), h = in.byte();
    const uint8_t bw = in.byte(), bh = in.byte();
    const pixels pic = picture(in, w, h);
    const pixels back = picture(in, bw, bh);

    fuzz::fillpattern(target, seed);
    checkturnput(c, pic.data());
    checkrotput(c, pic.data());
    checkerase(e, back.data());
    if (bw != 0 && bh != 0)
        checkrestore(c, pic.data(), back.data());
    return 0;
}
