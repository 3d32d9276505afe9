// pictool - converts between PNG images and picture files, describes
// picture files, and writes the default palette for drawing programs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outfile.h"
#include "stdfds.h"
#include "picfile.h"

namespace {

// beadtrail's links trail one another 20 pixels apart (chain.h).
constexpr int LINKSPACING = 20;

const char usage[] = "usage: pictool topic [--dither] [--aspect] [--fit] [--tile] IN.png OUT.pic\n"
                     "       pictool topng [--opaque] [--aspect] IN.pic OUT.png\n"
                     "       pictool info IN.pic\n"
                     "       pictool palette OUT.png OUT.gpl\n"
                     "       pictool --help | --version\n";

// Kept apart from usage because badargs prints usage alone, while --help prints both. The leading
// newline leaves a blank line between the two.
const char help[] = "\n"
                    "topic    turns a PNG into a picture file: every pixel becomes the nearest\n"
                    "         colour of the default 256-colour palette; pixels less than half\n"
                    "         opaque become colour 0, which the programs draw as transparent.\n"
                    "         Opaque pixels never get colour 0. At most 255x255 pixels.\n"
                    "  --dither  spreads each pixel's colour error over its neighbours, so\n"
                    "            that gradients and photographs keep their shades\n"
                    "  --aspect  squashes the rows by 5/6: the screen shows pixels 1.2 times\n"
                    "            as tall as wide, so a round shape stays round\n"
                    "  --fit     scales an image larger than 255x255 down to fit, keeping\n"
                    "            its shape, instead of refusing it\n"
                    "  --tile    makes a background that tiles without seams: the last\n"
                    "            eighth across and down is blended into the first and cut\n"
                    "            off, so each edge meets the opposite one smoothly\n"
                    "topng    writes a picture file as a PNG through the default palette,\n"
                    "         colour 0 transparent (or black with --opaque); --aspect\n"
                    "         stretches the rows by 6/5, as the screen shows them.\n"
                    "info     prints the width, the height, the colours used and whether the\n"
                    "         programs use the file as it is (the status is 1 when not); how\n"
                    "         it tiles as a background, and how long it is as a link beside\n"
                    "         the 20 pixels between links.\n"
                    "palette  writes the default palette as a PNG of 16x16 squares and as a\n"
                    "         GIMP palette, to draw pictures in its colours.\n"
                    "A line on standard error says what was written. OUT may be - for\n"
                    "standard output. A link is followed, a device or FIFO written as it is;\n"
                    "a file appears whole or not at all and keeps its mode, owner and hard\n"
                    "links.\n";

int fail(const std::string &msg)
{
    std::fprintf(stderr, "pictool: %s\n", msg.c_str());
    return 1;
}

// Status 2 marks a command line that cannot be run; fail gives 1 for work that was tried and did
// not succeed.
int badargs(const std::string &msg)
{
    std::fprintf(stderr, "pictool: %s\n%s", msg.c_str(), usage);
    return 2;
}

const char *named(const char *out)
{
    return std::strcmp(out, "-") ? out : "standard output";
}

// Goes to standard error because out may be "-", and then standard output carries the picture
// itself.
void wrote(const char *out, const picfiletype &pic)
{
    std::fprintf(stderr, "pictool: wrote %s: %dx%d, %d colours\n", named(out), pic.width, pic.height, colourcount(pic));
}

// What the programs make of a picture, in one line; false when they
// cannot use it as it stands.
bool verdict(const picfiletype &pic, std::string *text)
{
    // Two header bytes, then one byte a pixel: a 20x10 picture takes 202 bytes. A file of 150
    // bytes is then short by 52 pixels, and one of 210 has 8 bytes left over.
    const long want = 2L + pic.width * pic.height;
    const std::string bytes = std::to_string(want) + " bytes";
    switch (pic.form) {
    case PICSHORT:
        *text = "short: " + std::to_string(pic.filesize) + " of " + bytes + "; the programs show the " +
                std::to_string(want - pic.filesize) + " missing pixels as colour 0";
        return false;
    case PICTRAILING:
        *text = "well formed: " + bytes + ", and " + std::to_string(pic.filesize - want) +
                " bytes after them that are never read";
        break;
    default: *text = "well formed: " + bytes; break;
    }
    // A well formed file can still be useless: a header of 0x5 asks for no pixel bytes, so its 2
    // bytes are complete.
    if (pic.width > 0 && pic.height > 0)
        return true;
    *text += "; without pixels it draws nothing as a link, and a background needs at least one";
    return false;
}

// What tiling the picture over the screen gives: how many tiles, and
// whether its edges meet as smoothly as its neighbouring pixels do.
std::string astile(const picfiletype &pic)
{
    // The sizes below are divisors, so the picture needs at least one pixel each way; info calls
    // this only after verdict has returned true. A 64x50 picture gives 5.0 x 4.0 tiles.
    double across = 0, down = 0;
    tileseams(pic, &across, &down);
    char text[200];
    std::snprintf(text, sizeof text, "as a background: %.1f x %.1f tiles fill the screen; ", 320.0 / pic.width,
                  200.0 / pic.height);
    const bool seams = across > SEAMSHOWS || down > SEAMSHOWS;
    char tail[200];
    // Both formats take the same two numbers in the same order, so one argument list serves
    // either. A change to one format must keep that match.
    std::snprintf(tail, sizeof tail,
                  seams ? "its edges meet in seams (%.1f across, %.1f down; pictool topic --tile blends them)"
                        : "its edges meet smoothly (%.1f across, %.1f down)",
                  across, down);
    return std::string(text) + tail;
}

// How long the picture is along the chain, its top edge facing the link
// ahead, beside the spacing of the links.
std::string aslink(const picfiletype &pic)
{
    int first = 0, last = 0;
    if (!opaquerows(pic, &first, &last))
        return "as a link: all colour 0, nothing drawn";
    // Both ends count: opaque rows 3 to 22 make 20 rows, which touch the next link, and rows 5 to
    // 14 make 10, which leave a gap of 10.
    const int rows = last - first + 1;
    const std::string lead = "as a link: " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                             " long, the links " + std::to_string(LINKSPACING) + " pixels apart: ";
    if (rows == LINKSPACING)
        return lead + "neighbours touch";
    if (rows < LINKSPACING)
        return lead + "a gap of " + std::to_string(LINKSPACING - rows) + " between neighbours";
    return lead + "neighbours overlap by " + std::to_string(rows - LINKSPACING);
}

// Reads a picture file for conversion: a short one is completed with
// colour 0, as the programs do, with a warning.
bool loadpic(const char *path, picfiletype *pic, std::string *err)
{
    // scanpic returns true for any file it could read, even a PNG or one too short for a header,
    // so the form has to be checked here before the sizes and pixels are used.
    if (!scanpic(path, pic, err))
        return false;
    if (pic->form == PICPNG) {
        *err = std::string(path) + ": a PNG image, not a picture file (pictool topic converts it)";
        return false;
    }
    if (pic->form == PICNOHEADER) {
        *err = std::string(path) + ": not a picture file: " + std::to_string(pic->filesize) +
               " bytes, not even a width and a height";
        return false;
    }
    const std::size_t want = static_cast<std::size_t>(pic->width) * pic->height;
    if (pic->form == PICSHORT)
        std::fprintf(stderr, "pictool: %s: %zu of %zu pixels missing, taken as colour 0\n", path,
                     want - pic->pixels.size(), want);
    if (pic->form == PICTRAILING)
        std::fprintf(stderr, "pictool: %s: %ld bytes after the last pixel ignored\n", path,
                     pic->filesize - 2L - static_cast<long>(want));
    // Comes after the warnings, because the number of missing pixels is taken from how many were
    // read; once the picture is filled up that difference is gone.
    completepic(pic);
    return true;
}

int topic(const convopttype &opts, const char *in, const char *out)
{
    imagetype img;
    picfiletype pic;
    std::string err;
    // A squashed image may be taller than a picture at first.
    if (!readpng(in, opts.fit || opts.aspect, &img, &err))
        return fail(err);
    // The reason from rgbatopic names no file, so the input's name is put before it; readpng and
    // writepic already start theirs with the path. The output is not touched until the conversion
    // has succeeded.
    if (!rgbatopic(img, opts, &pic, &err))
        return fail(std::string(in) + ": " + err);
    if (!writepic(out, pic, &err))
        return fail(err);
    wrote(out, pic);
    return 0;
}

int topng(bool opaque, bool aspect, const char *in, const char *out)
{
    picfiletype pic;
    std::string err;
    if (!loadpic(in, &pic, &err))
        return fail(err);
    // Checked after loadpic, which accepts a header with a zero side as a picture file.
    if (pic.width == 0 || pic.height == 0)
        return fail(std::string(in) + ": the picture has no pixels, and a PNG needs at least one");
    // The stretched picture replaces pic, so both the PNG and the line from wrote have the new
    // height, not the one in the file.
    if (aspect)
        pic = stretchpic(pic);
    if (!writepng(out, pic, opaque, &err))
        return fail(err);
    wrote(out, pic);
    return 0;
}

// Uses scanpic rather than loadpic, so that a short file is described as it stands and not filled
// up first. The description goes to standard output; only a failure to read goes to standard
// error.
int info(const char *in)
{
    picfiletype pic;
    std::string err;
    if (!scanpic(in, &pic, &err))
        return fail(err);
    if (pic.form == PICPNG) {
        std::printf("%s: a PNG image of %dx%d, not a picture file (pictool topic converts it)\n", in, pic.width,
                    pic.height);
        return 1;
    }
    if (pic.form == PICNOHEADER) {
        std::printf("%s: %ld bytes, not even a width and a height\n", in, pic.filesize);
        return 1;
    }
    std::printf("width   %d\nheight  %d\ncolours %d:", pic.width, pic.height, colourcount(pic));
    // Indexed by a pixel's byte, so 256 entries cover every value. The loop after it lists each
    // colour once, in rising order, however many pixels have it.
    bool used[256] = {};
    for (const uint8_t c : pic.pixels)
        used[c] = true;
    for (int c = 0; c < 256; c++)
        if (used[c])
            std::printf(" %d", c);
    std::string text;
    const bool usable = verdict(pic, &text);
    std::printf("\n%s\n", text.c_str());
    // Both lines measure the pixels themselves, so they are printed only for a picture that has
    // some and lacks none.
    if (usable && pic.form != PICSHORT)
        std::printf("%s\n%s\n", astile(pic).c_str(), aslink(pic).c_str());
    return usable ? 0 : 1;
}

int palette(const char *png, const char *gpl)
{
    std::string err;
    const picfiletype swatch = swatchpic();
    // Written opaque so that the square of colour 0 shows as a colour instead of a hole. The two
    // outputs are separate files: when the second fails, the PNG already written stays.
    if (!writepng(png, swatch, true, &err))
        return fail(err);
    wrote(png, swatch);
    if (!writetext(gpl, gpltext(), &err))
        return fail(err);
    std::fprintf(stderr, "pictool: wrote %s: 256 colours\n", named(gpl));
    return 0;
}

// The command's options, which come before its files; false for one it
// does not take.
bool options(const std::vector<std::string> &args, std::size_t *first, convopttype *opts, bool *opaque,
             const std::vector<std::string> &takes, std::string *bad)
{
    // Stops at the first argument that does not begin with two dashes, and leaves its index in
    // first: "--fit a.png -" gives 1. A single "-" therefore counts as a file. An option placed
    // after a file is counted as a file too, and run then refuses the number of arguments.
    for (*first = 0; *first < args.size() && args[*first].rfind("--", 0) == 0; ++*first) {
        const std::string &a = args[*first];
        bool known = false;
        // Only the command's own list counts, so topic refuses --opaque although topng takes it.
        for (const std::string &t : takes)
            known |= a == t;
        if (!known) {
            *bad = a;
            return false;
        }
        // The flags are only ever switched on, so options may come in any order and be repeated.
        opts->dither |= a == "--dither";
        opts->aspect |= a == "--aspect";
        opts->fit |= a == "--fit";
        opts->tile |= a == "--tile";
        *opaque |= a == "--opaque";
    }
    return true;
}

int run(int argc, char **argv)
{
    // Help and version are recognised only as the sole argument; with anything after them they are
    // looked up as a command and refused.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("%s%s", usage, help);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("pictool %s\n", TRAILS_VERSION);
        return 0;
    }
    if (argc < 2)
        return badargs("no command given");
    const std::string cmd = argv[1];
    // Each row gives a command's name, the options it takes and the exact number of files after
    // them. A new command needs a row here and a branch in the loop below, where a name that is
    // not tested for falls through to palette.
    const struct {
        const char *name;
        std::vector<std::string> takes;
        std::size_t files;
    } commands[] = {
        {"topic", {"--dither", "--aspect", "--fit", "--tile"}, 2},
        {"topng", {"--opaque", "--aspect"}, 2},
        {"info", {}, 1},
        {"palette", {}, 2},
    };
    for (const auto &c : commands) {
        if (cmd != c.name)
            continue;
        // argc is at least 2 here, so the range is valid, and empty when the command stands alone.
        const std::vector<std::string> args(argv + 2, argv + argc);
        std::size_t first = 0;
        convopttype opts;
        bool opaque = false;
        std::string bad;
        if (!options(args, &first, &opts, &opaque, c.takes, &bad))
            return badargs(cmd + " takes no option '" + bad + "'");
        // Cannot wrap below zero, since options never moves first past the end of args.
        if (args.size() - first != c.files)
            return badargs("wrong arguments");
        // a and b point into the strings of args, which live until the command has returned. b is
        // null for info alone, which takes one file.
        const char *a = args[first].c_str();
        const char *b = c.files > 1 ? args[first + 1].c_str() : nullptr;
        if (cmd == "topic")
            return topic(opts, a, b);
        if (cmd == "topng")
            return topng(opaque, opts.aspect, a, b);
        return cmd == "info" ? info(a) : palette(a, b);
    }
    return badargs("unknown command '" + cmd + "'");
}

} // namespace

int main(int argc, char **argv)
{
    openstdfds();
    watchmemory("pictool");
    // run is an argument of endstdout, so the whole command has finished, and its status is known,
    // before endstdout starts.
    return endstdout("pictool", run(argc, argv));
}
