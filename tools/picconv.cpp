#include "picconv.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <png.h>
#include <sys/stat.h>

#include "outfile.h"
#include "vgapalette.h"

namespace {

constexpr long PICBYTES = 2 + PICMAX * PICMAX;

struct rgb8 {
    uint8_t c[256][3];
};

// The default palette as the window shows it: 6-bit components widened.
const rgb8 &palette8()
{
    static const rgb8 pal = [] {
        rgb8 p{};
        for (int i = 0; i < 256; i++) {
            vgapalette(static_cast<uint8_t>(i), p.c[i]);
            for (uint8_t &v : p.c[i])
                v = widen6(v);
        }
        return p;
    }();
    return pal;
}

std::string fault(const char *path, const char *what)
{
    return std::string(path) + ": " + what;
}

// libpng reports errors by longjmp; everything the decoder and encoder
// touch inside their setjmp frame is plain data, so no destructor is
// skipped.
struct pngjob {
    char msg[200];
};

void pngerror(png_structp png, png_const_charp msg)
{
    auto *job = static_cast<pngjob *>(png_get_error_ptr(png));
    std::snprintf(job->msg, sizeof job->msg, "%s", msg);
    png_longjmp(png, 1);
}

void pngwarning(png_structp, png_const_charp) {}

struct pngimage {
    pngjob job;
    png_uint_32 width;
    png_uint_32 height;
    bool indexed;                      // data holds palette indices
    uint8_t pal[256][4];               // RGBA of each index (missing ones black)
    uint8_t data[PICMAX * PICMAX * 4]; // one index or four RGBA bytes a pixel
};

// Reads the PNG into img as 8-bit indices or RGBA. False with img->job.msg
// on a fault; an image too large for a picture stops before its pixels.
bool decodepng(std::FILE *fp, pngimage *img)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &img->job, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(img->job.msg, sizeof img->job.msg, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    img->width = png_get_image_width(png, info);
    img->height = png_get_image_height(png, info);
    if (img->width > PICMAX || img->height > PICMAX) {
        std::snprintf(img->job.msg, sizeof img->job.msg,
                      "%lux%lu is too large: a picture has at most %d columns and %d rows",
                      static_cast<unsigned long>(img->width), static_cast<unsigned long>(img->height), PICMAX, PICMAX);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    img->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (img->indexed) {
        png_set_packing(png);
        for (auto &e : img->pal) {
            e[0] = e[1] = e[2] = 0;
            e[3] = 255;
        }
        png_colorp plte = nullptr;
        int n = 0;
        if (png_get_PLTE(png, info, &plte, &n))
            for (int i = 0; i < n && i < 256; i++) {
                img->pal[i][0] = plte[i].red;
                img->pal[i][1] = plte[i].green;
                img->pal[i][2] = plte[i].blue;
            }
        png_bytep trans = nullptr;
        int ntrans = 0;
        if (png_get_tRNS(png, info, &trans, &ntrans, nullptr))
            for (int i = 0; i < ntrans && i < 256; i++)
                img->pal[i][3] = trans[i];
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t rowbytes = img->width * (img->indexed ? 1 : 4);
    if (png_get_rowbytes(png, info) != rowbytes)
        png_error(png, "unexpected row layout");
    png_bytep rows[PICMAX];
    for (png_uint_32 r = 0; r < img->height; r++)
        rows[r] = img->data + r * rowbytes;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Writes pic (complete, at least 1x1) as a palette PNG.
bool encodepng(std::FILE *fp, const picfiletype &pic, bool opaque, pngjob *job)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(job->msg, sizeof job->msg, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    for (int i = 0; i < 256; i++)
        plte[i] = {palette8().c[i][0], palette8().c[i][1], palette8().c[i][2]};
    png_set_PLTE(png, info, plte, 256);
    png_byte clear = 0;
    if (!opaque)
        png_set_tRNS(png, info, &clear, 1, nullptr);
    png_write_info(png, info);
    for (int r = 0; r < pic.height; r++)
        // libpng only reads the rows it is given.
        png_write_row(png, const_cast<png_bytep>(pic.pixels.data() + r * pic.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

uint8_t mapcolour(const uint8_t rgba[4], int keep)
{
    if (rgba[3] < 128)
        return 0;
    const uint8_t *p = palette8().c[keep];
    if (keep > 0 && p[0] == rgba[0] && p[1] == rgba[1] && p[2] == rgba[2])
        return static_cast<uint8_t>(keep);
    return nearest(rgba[0], rgba[1], rgba[2]);
}

} // namespace

bool scanpic(const char *path, picfiletype *pic, std::string *err)
{
    std::FILE *fp = std::fopen(path, "rb");
    if (!fp) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    // A regular file's size is known without reading past the picture; any
    // other source is read one byte beyond the largest picture at most.
    struct stat st;
    const bool regular = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode);
    std::vector<uint8_t> bytes(PICBYTES + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
    const bool failed = std::ferror(fp);
    const int e = errno;
    std::fclose(fp);
    if (failed) {
        *err = fault(path, std::strerror(e));
        return false;
    }
    if (!regular && got > PICBYTES) {
        *err = fault(path, "more than 65027 bytes, longer than any picture file");
        return false;
    }
    const long size =
        regular && st.st_size > static_cast<long>(got) ? static_cast<long>(st.st_size) : static_cast<long>(got);
    *pic = picfiletype();
    pic->filesize = size;
    if (size < 2) {
        pic->form = PICNOHEADER;
        return true;
    }
    pic->width = bytes[0];
    pic->height = bytes[1];
    const long want = 2L + pic->width * pic->height;
    const long have = size < want ? size : want;
    pic->pixels.assign(bytes.begin() + 2, bytes.begin() + have);
    pic->form = size < want ? PICSHORT : size > want ? PICTRAILING : PICWHOLE;
    return true;
}

bool writepic(const char *path, const picfiletype &pic, std::string *err)
{
    if (pic.width < 0 || pic.width > PICMAX || pic.height < 0 || pic.height > PICMAX ||
        pic.pixels.size() != static_cast<std::size_t>(pic.width * pic.height)) {
        *err = fault(path, "picture is not complete");
        return false;
    }
    outfile out;
    if (!outopen(&out, path)) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    const uint8_t head[2] = {static_cast<uint8_t>(pic.width), static_cast<uint8_t>(pic.height)};
    std::fwrite(head, 1, 2, out.fp);
    std::fwrite(pic.pixels.data(), 1, pic.pixels.size(), out.fp);
    if (!outcommit(&out)) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    return true;
}

uint8_t nearest(uint8_t r, uint8_t g, uint8_t b)
{
    int best = 1;
    long bestd = -1;
    for (int i = 1; i < 256; i++) {
        const uint8_t *p = palette8().c[i];
        const long dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestd < 0 || d < bestd) {
            best = i;
            bestd = d;
        }
    }
    return static_cast<uint8_t>(best);
}

bool pngtopic(const char *path, picfiletype *pic, std::string *err)
{
    std::FILE *fp = std::fopen(path, "rb");
    if (!fp) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    png_byte sig[8];
    const std::size_t n = std::fread(sig, 1, sizeof sig, fp);
    if (n < sizeof sig || png_sig_cmp(sig, 0, sizeof sig) != 0) {
        const bool failed = std::ferror(fp);
        const int e = errno;
        std::fclose(fp);
        *err = fault(path, failed ? std::strerror(e) : "not a PNG file");
        return false;
    }
    std::rewind(fp);
    const auto img = std::make_unique<pngimage>();
    const bool ok = decodepng(fp, img.get());
    std::fclose(fp);
    if (!ok) {
        *err = fault(path, img->job.msg);
        return false;
    }
    *pic = picfiletype();
    pic->width = static_cast<int>(img->width);
    pic->height = static_cast<int>(img->height);
    pic->pixels.resize(img->width * img->height);
    for (std::size_t i = 0; i < pic->pixels.size(); i++)
        pic->pixels[i] =
            img->indexed ? mapcolour(img->pal[img->data[i]], img->data[i]) : mapcolour(img->data + 4 * i, 0);
    return true;
}

bool pictopng(const char *path, const picfiletype &pic, bool opaque, std::string *err)
{
    if (pic.width < 1 || pic.height < 1) {
        *err = fault(path, "a PNG needs at least one pixel; the picture has none");
        return false;
    }
    if (pic.pixels.size() != static_cast<std::size_t>(pic.width * pic.height)) {
        *err = fault(path, "picture is not complete");
        return false;
    }
    outfile out;
    if (!outopen(&out, path)) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    pngjob job{};
    if (!encodepng(out.fp, pic, opaque, &job)) {
        outdrop(&out);
        *err = fault(path, job.msg);
        return false;
    }
    if (!outcommit(&out)) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    return true;
}
