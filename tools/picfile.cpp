/*
 * Moves pictures between files and memory as raw picture files and PNGs, and writes plain text.
 * Input goes through one bounded reader that takes the bytes into memory before they are parsed or
 * handed to libpng, so decoding touches no file. Output goes through one wrapper that opens an
 * outfile, lets a callback fill its stream, then commits or drops it. Errors come back as false
 * plus a line of text naming the path, and libpng's own errors reach that line through the message
 * buffer in pngjob.
 */
#include "picfile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <sys/stat.h>

#include "outfile.h"

namespace {

std::string fault(const char *path, const std::string &what)
{
    return std::string(path) + ": " + what;
}

// The first bytes of a file, at most max + 1 of them, and its size: a
// regular file's whole size, else the bytes read. Any other source that
// holds more than max bytes is refused as longer than `what`.
bool readhead(const char *path, long max, const char *what, std::vector<uint8_t> *bytes, long *size, std::string *err)
{
    std::FILE *fp = std::fopen(path, "rb");
    if (!fp) {
        *err = fault(path, std::strerror(errno));
        return false;
    }
    struct stat st;
    // Asked of the open stream rather than the path, so the answer concerns the very file being
    // read. If fstat fails, the source is treated like a pipe and st is not used.
    const bool regular = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode);
    // A pipe's length is unknown: read in growing steps, so that a small
    // source costs little.
    const std::size_t most = static_cast<std::size_t>(regular ? std::min<long>(st.st_size, max) + 1 : max + 1);
    std::size_t got = 0;
    bytes->clear();
    // The buffer is enlarged only while the last read filled it, since a short fread means the end
    // or an error. A regular file gets one step: for 10 bytes there is room for 11, 10 arrive and
    // the loop stops. A long pipe gets room for 65536 bytes, then 196608, then 458752, as far as
    // most allows.
    for (std::size_t step = regular ? most : 65536; got == bytes->size() && got < most; step *= 2) {
        bytes->resize(std::min(most, got + step));
        got += std::fread(bytes->data() + got, 1, bytes->size() - got, fp);
    }
    const bool failed = std::ferror(fp);
    // Saved before fclose, which may change errno.
    const int e = errno;
    std::fclose(fp);
    if (failed) {
        *err = fault(path, std::strerror(e));
        return false;
    }
    // The one byte asked for beyond max is what tells a source of exactly max bytes from a longer
    // one.
    if (!regular && static_cast<long>(got) > max) {
        *err = fault(path, "more than " + std::to_string(max) + " bytes, longer than " + what);
        return false;
    }
    // Cuts off the room that was not filled. For a long regular file the size reported stays
    // larger than the bytes kept, so callers must not take one for the other.
    bytes->resize(got);
    *size = regular && st.st_size > static_cast<long>(got) ? static_cast<long>(st.st_size) : static_cast<long>(got);
    return true;
}

// libpng reports errors by longjmp; everything the decoder and encoder
// touch between the setjmp and the calls into libpng is plain data or
// lives in the frame that calls setjmp, so no destructor is skipped.
struct pngjob {
    char msg[200];
    const uint8_t *data; // what the decoder reads
    std::size_t size;
    std::size_t pos;
};

// libpng requires that its error handler does not return. The message is copied first, cut to 199
// characters if need be, because the jump abandons the frames that may hold it. The code that
// called setjmp then finds it in job->msg.
void pngerror(png_structp png, png_const_charp msg)
{
    auto *job = static_cast<pngjob *>(png_get_error_ptr(png));
    std::snprintf(job->msg, sizeof job->msg, "%s", msg);
    png_longjmp(png, 1);
}

// Drops warnings, which libpng would otherwise print on standard error; decoding and encoding
// carry on after them.
void pngwarning(png_structp, png_const_charp) {}

void pngread(png_structp png, png_bytep out, png_size_t n)
{
    auto *job = static_cast<pngjob *>(png_get_error_ptr(png));
    // Since pos never passes size, the subtraction cannot wrap, whereas pos + n might. png_error
    // does not return, so the copy below is reached only when all n bytes are there.
    if (n > job->size - job->pos)
        png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->pos, n);
    job->pos += n;
}

// The palette of an indexed PNG as RGBA (entries it lacks are opaque black).
void readpalette(png_structp png, png_infop info, uint8_t pal[256][4])
{
    // All 256 entries are filled first, so that any index byte found in the image can be looked
    // up, even one past the end of the file's palette. The alpha list may also be shorter than the
    // palette; the entries it leaves out stay opaque.
    for (int i = 0; i < 256; i++) {
        pal[i][0] = pal[i][1] = pal[i][2] = 0;
        pal[i][3] = 255;
    }
    png_colorp plte = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &plte, &n))
        for (int i = 0; i < n && i < 256; i++) {
            pal[i][0] = plte[i].red;
            pal[i][1] = plte[i].green;
            pal[i][2] = plte[i].blue;
        }
    png_bytep trans = nullptr;
    int ntrans = 0;
    if (png_get_tRNS(png, info, &trans, &ntrans, nullptr))
        for (int i = 0; i < ntrans && i < 256; i++)
            pal[i][3] = trans[i];
}

// Decodes job's bytes into img; false with job->msg on a fault.
bool decodepng(pngjob *job, int maxside, imagetype *img)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(job->msg, sizeof job->msg, "out of memory");
        return false;
    }
    std::vector<png_bytep> rows;
    std::vector<uint8_t> data;
    uint8_t pal[256][4];
    // Reached a second time when pngerror jumps back, with the message already in job->msg. png
    // and info were set before setjmp and are not changed after it, so they can still be released
    // here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, nullptr, pngread);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Tested before any pixel memory is reserved, so the header alone cannot demand a huge buffer.
    // The bound also keeps the row and image sizes computed below small.
    if (w > static_cast<png_uint_32>(maxside) || h > static_cast<png_uint_32>(maxside)) {
        std::snprintf(job->msg, sizeof job->msg, "%lux%lu is too large: a picture has at most %d columns and %d rows%s",
                      static_cast<unsigned long>(w), static_cast<unsigned long>(h), PICMAX, PICMAX,
                      maxside == PICMAX ? " (--fit scales it down)" : ", and --fit takes 8192 at most");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        // Indices of 1, 2 or 4 bits are unpacked to one byte a pixel but not turned into colours,
        // because the index itself is wanted later.
        png_set_packing(png);
        readpalette(png, info, pal);
    } else {
        // Brings every other kind of PNG to 8-bit RGBA: low depths and transparency entries are
        // expanded, 16 bits scaled to 8, grey tripled, and alpha 255 added where there is none.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Must follow all the transformations above: it fixes the row layout that they lead to, which
    // png_get_rowbytes then reports.
    png_read_update_info(png, info);
    const png_size_t rowbytes = w * (indexed ? 1 : 4);
    // The row pointers below are rowbytes apart, so if libpng meant to write longer rows they
    // would overrun the buffer. The error jumps to the setjmp above.
    if (png_get_rowbytes(png, info) != rowbytes)
        png_error(png, "unexpected row layout");
    data.resize(rowbytes * h);
    rows.resize(h);
    for (png_uint_32 r = 0; r < h; r++)
        rows[r] = data.data() + r * rowbytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    // img is first touched here, after the last call that can jump, so a PNG that fails to decode
    // leaves the caller's image as it was.
    img->width = static_cast<int>(w);
    img->height = static_cast<int>(h);
    img->index.clear();
    if (!indexed) {
        img->rgba.swap(data);
        return true;
    }
    // Each index byte becomes four colour bytes, and the indices are kept beside them. With both,
    // rgbatopic can let a pixel keep its index when its colour equals the default palette's entry
    // of that number.
    img->rgba.resize(data.size() * 4);
    for (std::size_t i = 0; i < data.size(); i++)
        std::memcpy(&img->rgba[i * 4], pal[data[i]], 4);
    img->index.swap(data);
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
    png_color plte[256];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The whole default palette is written at depth 8, so the picture's bytes serve as PNG indices
    // unchanged, and reading the file back yields the same numbers.
    for (int i = 0; i < 256; i++)
        plte[i] = {shown(i)[0], shown(i)[1], shown(i)[2]};
    png_set_PLTE(png, info, plte, 256);
    // A single alpha entry covers index 0 alone; PNG takes the entries not listed as opaque. With
    // opaque set, colour 0 is shown in its palette colour instead.
    png_byte clear = 0;
    if (!opaque)
        png_set_tRNS(png, info, &clear, 1, nullptr);
    png_write_info(png, info);
    for (int r = 0; r < pic.height; r++)
        // libpng only reads the rows it is given.
        png_write_row(png, const_cast<png_bytep>(pic.pixels.data() + static_cast<std::size_t>(r) * pic.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes through outfile: write(fp) makes the content, false with err set.
template <typename fn> bool writeout(const char *path, std::string *err, fn write)
{
    outfile out;
    if (!outopen(&out, path)) {
        *err = outfault(out, path);
        return false;
    }
    if (!write(out.fp)) {
        if (out.err) // the encoder's message says less than the write's
            *err = outfault(out, path);
        outdrop(&out);
        return false;
    }
    if (!outcommit(&out)) {
        *err = outfault(out, path);
        return false;
    }
    return true;
}

} // namespace

bool scanpic(const char *path, picfiletype *pic, std::string *err)
{
    std::vector<uint8_t> bytes;
    long size = 0;
    // A regular file of 100000 bytes yields its first 65028 and the size 100000, enough for
    // parsepic to see the bytes left over or to recognise a PNG. True means only that the file was
    // read; how well it is formed is in pic->form.
    if (!readhead(path, PICBYTES, "any picture file", &bytes, &size, err))
        return false;
    parsepic(bytes.data(), bytes.size(), size, pic);
    return true;
}

bool writepic(const char *path, const picfiletype &pic, std::string *err)
{
    // The ranges are tested before the product, which therefore stays within 65025, and each side
    // fits its one header byte. A side of 0 is allowed and gives a file of just the two header
    // bytes; a 3x2 picture gives 8 bytes.
    if (pic.width < 0 || pic.width > PICMAX || pic.height < 0 || pic.height > PICMAX ||
        pic.pixels.size() != static_cast<std::size_t>(pic.width * pic.height)) {
        *err = fault(path, "picture is not complete");
        return false;
    }
    return writeout(path, err, [&pic](std::FILE *fp) {
        const uint8_t head[2] = {static_cast<uint8_t>(pic.width), static_cast<uint8_t>(pic.height)};
        std::fwrite(head, 1, 2, fp);
        std::fwrite(pic.pixels.data(), 1, pic.pixels.size(), fp);
        return true;
    });
}

bool readpng(const char *path, bool big, imagetype *img, std::string *err)
{
    std::vector<uint8_t> bytes;
    long size = 0;
    if (!readhead(path, PNGMAX, "any PNG this tool reads", &bytes, &size, err))
        return false;
    // Comes before the size test, so a huge file of another kind is called what it is. The
    // signature is only looked at: job.pos starts at 0 and libpng reads it again.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        *err = fault(path, "not a PNG file");
        return false;
    }
    // Only a regular file can get this far with too many bytes, as readhead has already refused
    // any other source.
    if (size > PNGMAX) {
        *err = fault(path, "more than " + std::to_string(PNGMAX) + " bytes, longer than any PNG this tool reads");
        return false;
    }
    pngjob job{};
    job.data = bytes.data();
    job.size = bytes.size();
    if (!decodepng(&job, big ? PNGSIDEMAX : PICMAX, img)) {
        *err = fault(path, job.msg);
        return false;
    }
    return true;
}

bool writepng(const char *path, const picfiletype &pic, bool opaque, std::string *err)
{
    // Unlike writepic this sets no upper limit, so a picture from stretchpic, up to 306 rows tall,
    // can be written. The emptiness test comes first because a PNG cannot have a side of 0.
    if (pic.width < 1 || pic.height < 1) {
        *err = fault(path, "a PNG needs at least one pixel; the picture has none");
        return false;
    }
    if (pic.pixels.size() != static_cast<std::size_t>(pic.width) * pic.height) {
        *err = fault(path, "picture is not complete");
        return false;
    }
    return writeout(path, err, [&](std::FILE *fp) {
        pngjob job{};
        if (encodepng(fp, pic, opaque, &job))
            return true;
        *err = fault(path, job.msg);
        return false;
    });
}

bool writetext(const char *path, const std::string &text, std::string *err)
{
    // The text goes out byte for byte with no newline added, so the caller supplies the last one.
    return writeout(path, err, [&text](std::FILE *fp) {
        std::fwrite(text.data(), 1, text.size(), fp);
        return true;
    });
}
