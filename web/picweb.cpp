// picweb.cpp - pictool's conversions for the web page (built with
// emscripten as picweb.js and picweb.wasm, a module made by picweb()).
//
//   picweb_topic(rgba, w, h, dither, aspect)
//                      an RGBA image (4 bytes a pixel, rows from the top)
//                      as a picture file, as `pictool topic --fit` makes
//                      it (with --dither, --aspect as asked)
//   picweb_checkpic(bytes, n)
//                      a picture file as it stands (without bytes after
//                      its last pixel), refused only when it has no header
//                      or is a PNG
// Each returns 1 when there is a result: picweb_data() and picweb_size()
// are its bytes, picweb_width() and picweb_height() its size and
// picweb_colours() how many colours it uses. On 0, picweb_error() says why.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "picconv.h"

namespace {

picfiletype result;
std::vector<uint8_t> bytes;
std::string message;

int keep(const picfiletype &pic)
{
    result = pic;
    bytes.assign({static_cast<uint8_t>(pic.width), static_cast<uint8_t>(pic.height)});
    bytes.insert(bytes.end(), pic.pixels.begin(), pic.pixels.end());
    return 1;
}

int refuse(const std::string &why)
{
    message = why;
    bytes.clear();
    return 0;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int picweb_topic(const uint8_t *rgba, int w, int h, int dither, int aspect)
{
    if (w <= 0 || h <= 0)
        return refuse("the image has no pixels");
    imagetype img;
    img.width = w;
    img.height = h;
    img.rgba.assign(rgba, rgba + static_cast<std::size_t>(w) * h * 4);
    convopttype opts;
    opts.dither = dither != 0;
    opts.aspect = aspect != 0;
    opts.fit = true;
    picfiletype pic;
    std::string err;
    if (!rgbatopic(img, opts, &pic, &err))
        return refuse(err);
    return keep(pic);
}

EMSCRIPTEN_KEEPALIVE int picweb_checkpic(const uint8_t *data, int n)
{
    picfiletype pic;
    parsepic(data, static_cast<std::size_t>(n), n, &pic);
    if (pic.form == PICNOHEADER)
        return refuse("a picture file needs at least its 2-byte header");
    if (pic.form == PICPNG)
        return refuse("this is a PNG image, not a picture file");
    keep(pic);
    // As it stands, so that the program says what it makes of it, less the
    // bytes after the last pixel, which it never reads.
    bytes.assign(data,
                 data + std::min(static_cast<std::size_t>(n), 2 + static_cast<std::size_t>(pic.width) * pic.height));
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t *picweb_data()
{
    return bytes.data();
}

EMSCRIPTEN_KEEPALIVE int picweb_size()
{
    return static_cast<int>(bytes.size());
}

EMSCRIPTEN_KEEPALIVE int picweb_width()
{
    return result.width;
}

EMSCRIPTEN_KEEPALIVE int picweb_height()
{
    return result.height;
}

EMSCRIPTEN_KEEPALIVE int picweb_colours()
{
    return colourcount(result);
}

EMSCRIPTEN_KEEPALIVE const char *picweb_error()
{
    return message.c_str();
}
}
