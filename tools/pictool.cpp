// pictool - converts between PNG images and picture files, and describes
// picture files.
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "picconv.h"

namespace {

const char usage[] = "usage: pictool topic IN.png OUT.pic\n"
                     "       pictool topng [--opaque] IN.pic OUT.png\n"
                     "       pictool info IN.pic\n"
                     "       pictool --help | --version\n";

const char help[] = "\n"
                    "topic   turns a PNG into a picture file: every pixel becomes the nearest\n"
                    "        colour of the default 256-colour palette; pixels less than half\n"
                    "        opaque become colour 0, which the programs draw as transparent.\n"
                    "        Opaque pixels never get colour 0. At most 255x255 pixels.\n"
                    "topng   writes a picture file as a PNG through the default palette,\n"
                    "        colour 0 transparent (or black with --opaque).\n"
                    "info    prints the width, the height, the colours used and whether the\n"
                    "        file is well formed; the status is 1 when it is not.\n"
                    "OUT may be - for standard output. A link is followed, a device or FIFO\n"
                    "written as it is; a file appears whole or not at all and keeps its mode,\n"
                    "owner and hard links.\n";

int fail(const std::string &msg)
{
    std::fprintf(stderr, "pictool: %s\n", msg.c_str());
    return 1;
}

int badargs(const char *msg)
{
    std::fprintf(stderr, "pictool: %s\n%s", msg, usage);
    return 2;
}

// Reads a picture that must be complete; trailing bytes are only noted,
// as the programs never read them.
bool loadwhole(const char *path, picfiletype *pic, std::string *err)
{
    if (!scanpic(path, pic, err))
        return false;
    if (pic->form == PICNOHEADER || pic->form == PICSHORT) {
        *err = std::string(path) + ": not a complete picture file (try pictool info)";
        return false;
    }
    if (pic->form == PICTRAILING)
        std::fprintf(stderr, "pictool: %s: %ld bytes after the last pixel ignored\n", path,
                     pic->filesize - 2L - pic->width * pic->height);
    return true;
}

int topic(const char *in, const char *out)
{
    picfiletype pic;
    std::string err;
    if (!pngtopic(in, &pic, &err) || !writepic(out, pic, &err))
        return fail(err);
    return 0;
}

int topng(const char *in, const char *out, bool opaque)
{
    picfiletype pic;
    std::string err;
    if (!loadwhole(in, &pic, &err))
        return fail(err);
    if (pic.width == 0 || pic.height == 0)
        return fail(std::string(in) + ": the picture has no pixels, and a PNG needs at least one");
    if (!pictopng(out, pic, opaque, &err))
        return fail(err);
    return 0;
}

int info(const char *in)
{
    picfiletype pic;
    std::string err;
    if (!scanpic(in, &pic, &err))
        return fail(err);
    const long want = 2L + pic.width * pic.height;
    if (pic.form == PICNOHEADER) {
        std::printf("%s: %ld bytes, not even a width and a height\n", in, pic.filesize);
        return 1;
    }
    const std::set<uint8_t> used(pic.pixels.begin(), pic.pixels.end());
    std::printf("width   %d\nheight  %d\ncolours %zu:", pic.width, pic.height, used.size());
    for (const uint8_t c : used)
        std::printf(" %d", c);
    std::printf("\n");
    switch (pic.form) {
    case PICWHOLE: std::printf("well formed: %ld bytes\n", want); return 0;
    case PICTRAILING:
        std::printf("not well formed: %ld bytes after the %ld of the picture\n", pic.filesize - want, want);
        return 1;
    default: std::printf("not well formed: short, %ld of %ld bytes\n", pic.filesize, want); return 1;
    }
}

int run(int argc, char **argv)
{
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
    const char *cmd = argv[1];
    if (!std::strcmp(cmd, "topic") && argc == 4)
        return topic(argv[2], argv[3]);
    if (!std::strcmp(cmd, "topng") && argc == 5 && !std::strcmp(argv[2], "--opaque"))
        return topng(argv[3], argv[4], true);
    if (!std::strcmp(cmd, "topng") && argc == 4)
        return topng(argv[2], argv[3], false);
    if (!std::strcmp(cmd, "info") && argc == 3)
        return info(argv[2]);
    if (!std::strcmp(cmd, "topic") || !std::strcmp(cmd, "topng") || !std::strcmp(cmd, "info"))
        return badargs("wrong arguments");
    return badargs((std::string("unknown command '") + cmd + "'").c_str());
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "pictool: out of memory\n");
        return 1;
    }
}
