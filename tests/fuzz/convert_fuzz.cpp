// The picture conversions on arbitrary images and bytes. The input gives
// an image's size, the options and its pixels (repeated to fill it):
// a picture comes out exactly when it fits or may be scaled, at the size
// the options give; at its own size a pixel is 0 exactly when it is less
// than half opaque, and an opaque one is never 0; stretched rows are the
// picture's own rows. The same bytes read as a picture file give its
// header and the pixels present.
#include <algorithm>
#include <string>

#include "fuzzcheck.h"
#include "picconv.h"

namespace {

constexpr int SIDE = 600; // beyond 255, to be scaled or refused

imagetype makeimage(fuzz::reader *in, bool indexed)
{
    imagetype img;
    img.width = in->range(1, SIDE);
    img.height = in->range(1, SIDE);
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    const std::vector<uint8_t> rest(in->data, in->data + in->size);
    for (std::size_t i = 0; i < n; i++) {
        const uint8_t b = rest.empty() ? 0 : rest[i % rest.size()];
        const uint8_t a = rest.empty() ? 255 : rest[(i * 7 + 3) % rest.size()];
        if (indexed) {
            img.index.push_back(b);
            img.rgba.insert(img.rgba.end(), shown(b), shown(b) + 3);
        } else {
            img.rgba.insert(img.rgba.end(), {b, static_cast<uint8_t>(b * 3), static_cast<uint8_t>(b ^ 0x5a)});
        }
        img.rgba.push_back(a);
    }
    return img;
}

void checkconversion(const uint8_t *data, std::size_t size)
{
    fuzz::reader in{data, size};
    const uint8_t flags = in.byte();
    convopttype opts;
    opts.dither = flags & 1;
    opts.aspect = flags & 2;
    opts.fit = flags & 4;
    const imagetype img = makeimage(&in, flags & 8);
    const int h = opts.aspect ? std::max(1, (img.height * 5 + 3) / 6) : img.height;
    const bool fits = img.width <= PICMAX && h <= PICMAX;
    picfiletype pic;
    std::string err;
    const bool ok = rgbatopic(img, opts, &pic, &err);
    CHECK(ok == (fits || opts.fit));
    if (!ok) {
        CHECK(!err.empty());
        return;
    }
    CHECK(pic.width >= 1 && pic.width <= PICMAX && pic.height >= 1 && pic.height <= PICMAX);
    CHECK(pic.pixels.size() == static_cast<std::size_t>(pic.width) * pic.height);
    if (fits)
        CHECK(pic.width == img.width && pic.height == h);
    if (fits && !opts.aspect)
        for (std::size_t i = 0; i < pic.pixels.size(); i++)
            CHECK((pic.pixels[i] == 0) == (img.rgba[i * 4 + 3] < 128));
    const picfiletype tall = stretchpic(pic);
    CHECK(tall.width == pic.width && tall.height == (pic.height * 6 + 2) / 5);
    CHECK(tall.pixels.size() == static_cast<std::size_t>(tall.width) * tall.height);
    for (int y = 0; y < tall.height; y++)
        CHECK(std::equal(pic.pixels.begin() + (y * pic.height / tall.height) * pic.width,
                         pic.pixels.begin() + (y * pic.height / tall.height + 1) * pic.width,
                         tall.pixels.begin() + y * tall.width));
}

void checkparse(const uint8_t *data, std::size_t size)
{
    picfiletype pic;
    parsepic(data, size, static_cast<long>(size), &pic);
    CHECK(pic.filesize == static_cast<long>(size));
    if (pic.form == PICPNG || pic.form == PICNOHEADER) {
        CHECK(pic.pixels.empty() && (pic.form == PICPNG || size < 2));
        return;
    }
    CHECK(pic.width == data[0] && pic.height == data[1]);
    const std::size_t want = static_cast<std::size_t>(pic.width) * pic.height;
    CHECK(pic.pixels.size() == std::min(want, size - 2));
    CHECK(std::equal(pic.pixels.begin(), pic.pixels.end(), data + 2));
    CHECK((pic.form == PICSHORT) == (size - 2 < want) && (pic.form == PICTRAILING) == (size - 2 > want));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkconversion(data, size);
    checkparse(data, size);
    return 0;
}
