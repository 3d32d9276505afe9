#include <gtest/gtest.h>

#include <png.h>

#include "picconv.h"
#include "toolstest.h"
#include "vgapalette.h"

namespace {

using pictool = scratch;

// The default palette entry as the window shows it.
std::vector<uint8_t> shown(int index)
{
    uint8_t c[3];
    vgapalette(static_cast<uint8_t>(index), c);
    return {widen6(c[0]), widen6(c[1]), widen6(c[2])};
}

// The entry an exact palette colour maps back to: black is 16 (0 stays
// transparent), the second white 31 is 15.
int backto(int index)
{
    if (index == 0 || index >= 248)
        return 16;
    return index == 31 ? 15 : index;
}

bool writepng(const std::string &path, int w, int h, png_uint_32 format, const std::vector<uint8_t> &data)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = format;
    return png_image_write_to_file(&img, path.c_str(), 0, data.data(), 0, nullptr) != 0;
}

picfiletype allcolours()
{
    picfiletype pic;
    pic.width = pic.height = 16;
    for (int i = 0; i < 256; i++)
        pic.pixels.push_back(static_cast<uint8_t>(i));
    return pic;
}

TEST(nearest, handpicked)
{
    const struct {
        uint8_t r, g, b;
        int want;
    } cases[] = {
        {0, 0, 0, 16},                            // black: the grey ramp's black, never 0
        {1, 1, 1, 16},       {255, 255, 255, 15}, // white: 15 before its twin 31
        {0, 0, 170, 1},                           // exact 6-bit 42 widened
        {200, 0, 0, 4},                           // closer to dark red 170 than to full red 255
        {255, 0, 0, 40},                          // full red, first of the bright hues at 255,0,0
        {20, 20, 20, 17},                         // 6-bit 5 widened is 20
        {130, 130, 130, 25},                      // 6-bit 32 widened is 130
        {90, 90, 90, 8},                          // 6-bit 21 widened is 85, nearer than 80 of grey 20
    };
    for (const auto &c : cases)
        EXPECT_EQ(nearest(c.r, c.g, c.b), c.want) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(nearest, neverzero)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                ASSERT_NE(nearest(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)), 0);
}

TEST(nearest, paletteentriescomeback)
{
    for (int i = 0; i < 256; i++) {
        const std::vector<uint8_t> c = shown(i);
        EXPECT_EQ(nearest(c[0], c[1], c[2]), backto(i)) << i;
    }
}

TEST_F(pictool, roundtripkeepseveryindex)
{
    const picfiletype pic = allcolours();
    std::string err;
    picfiletype back;
    ASSERT_TRUE(pictopng(file("all.png").c_str(), pic, false, &err)) << err;
    ASSERT_TRUE(pngtopic(file("all.png").c_str(), &back, &err)) << err;
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.height, 16);
    EXPECT_EQ(back.pixels, pic.pixels);

    // Opaque, colour 0 is black, and black is not transparent.
    ASSERT_TRUE(pictopng(file("opaque.png").c_str(), pic, true, &err)) << err;
    ASSERT_TRUE(pngtopic(file("opaque.png").c_str(), &back, &err)) << err;
    std::vector<uint8_t> want = pic.pixels;
    want[0] = 16;
    EXPECT_EQ(back.pixels, want);
}

// Every colour type through libpng: exact palette colours come back as
// their entries, pixels under half opacity as 0.
TEST_F(pictool, paletteimagesconvertexactly)
{
    std::vector<int> all, greys;
    for (int i = 0; i < 256; i++) {
        all.push_back(i);
        const std::vector<uint8_t> c = shown(i);
        if (c[0] == c[1] && c[1] == c[2])
            greys.push_back(i);
    }
    const struct {
        png_uint_32 format;
        const std::vector<int> &entries;
    } kinds[] = {
        {PNG_FORMAT_RGB, all},
        {PNG_FORMAT_RGBA, all},
        {PNG_FORMAT_GRAY, greys},
        {PNG_FORMAT_GA, greys},
    };
    const uint8_t alphas[] = {255, 128, 127, 0};
    for (const auto &k : kinds) {
        const int channels = PNG_IMAGE_PIXEL_CHANNELS(k.format);
        const bool alpha = k.format & PNG_FORMAT_FLAG_ALPHA;
        std::vector<std::pair<int, uint8_t>> pixels; // entry, opacity
        for (const uint8_t a : alphas)
            for (const int e : k.entries)
                if (alpha || a == 255)
                    pixels.emplace_back(e, a);
        while (pixels.size() % 16)
            pixels.emplace_back(k.entries[0], 255);
        const int w = 16;
        const int h = static_cast<int>(pixels.size() / 16);
        std::vector<uint8_t> data;
        std::vector<uint8_t> want;
        for (const auto &[e, a] : pixels) {
            const std::vector<uint8_t> c = shown(e);
            data.insert(data.end(), c.begin(), c.begin() + (channels >= 3 ? 3 : 1));
            if (alpha)
                data.push_back(a);
            want.push_back(static_cast<uint8_t>(a < 128 ? 0 : backto(e)));
        }
        ASSERT_TRUE(writepng(file("in.png"), w, h, k.format, data));
        picfiletype pic;
        std::string err;
        ASSERT_TRUE(pngtopic(file("in.png").c_str(), &pic, &err)) << err;
        EXPECT_EQ(pic.width, w);
        EXPECT_EQ(pic.height, h);
        EXPECT_EQ(pic.pixels, want) << "format " << k.format;
    }
}

TEST_F(pictool, sizelimits)
{
    const struct {
        int w, h;
        bool ok;
    } cases[] = {{255, 255, true}, {256, 1, false}, {1, 256, false}, {1000, 1000, false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(writepng(file("in.png"), c.w, c.h, PNG_FORMAT_GRAY,
                             std::vector<uint8_t>(static_cast<std::size_t>(c.w * c.h), 255)));
        EXPECT_EQ(tool(PICTOOL " topic in.png out.pic"), c.ok ? 0 : 1) << c.w << "x" << c.h;
        EXPECT_EQ(exists("out.pic"), c.ok);
        if (c.ok)
            EXPECT_EQ(slurp("out.pic").size(), 2u + 255 * 255);
        else
            EXPECT_NE(err.find("too large"), std::string::npos) << err;
        std::filesystem::remove(file("out.pic"));
    }
}

TEST_F(pictool, refusesbadinput)
{
    ASSERT_TRUE(writepng(file("good.png"), 20, 20, PNG_FORMAT_RGB, std::vector<uint8_t>(1200, 7)));
    std::vector<uint8_t> good = slurp("good.png");
    spill("half.png", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    spill("text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
    std::filesystem::create_directory(file("dir.png"));
    spill("keep.pic", {1, 1, 9});
    const struct {
        const char *in;
        const char *says;
    } cases[] = {
        {"missing.png", "No such file"},
        {"text.png", "not a PNG"},
        {"half.png", "half.png: "},
        {"dir.png", "dir.png: "},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tool(std::string(PICTOOL " topic ") + c.in + " keep.pic"), 1) << c.in;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(slurp("keep.pic"), (std::vector<uint8_t>{1, 1, 9})) << c.in;
    }
    EXPECT_EQ(tool(PICTOOL " topic good.png nodir/out.pic"), 1);
    EXPECT_EQ(tool(PICTOOL " topng missing.pic out.png"), 1);
    EXPECT_FALSE(exists("out.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 5) << "no temporary file left";
}

TEST_F(pictool, arguments)
{
    EXPECT_EQ(tool(PICTOOL " --help"), 0);
    EXPECT_NE(out.find("pictool topic IN.png OUT.pic"), std::string::npos);
    EXPECT_EQ(tool(PICTOOL " --version"), 0);
    EXPECT_EQ(out.find("pictool "), 0u) << out;
    for (const char *args : {"", "frob a b", "topic a.png", "topng --clear a.pic b.png", "info a b"}) {
        EXPECT_EQ(tool(std::string(PICTOOL " ") + args), 2) << args;
        EXPECT_NE(err.find("usage:"), std::string::npos) << args;
    }
}

TEST_F(pictool, scanandinfo)
{
    const struct {
        std::vector<uint8_t> bytes;
        picform form;
        std::vector<uint8_t> pixels;
        int status;
        const char *says;
    } cases[] = {
        {{2, 2, 0, 5, 5, 9}, PICWHOLE, {0, 5, 5, 9}, 0, "colours 3: 0 5 9\nwell formed: 6 bytes"},
        {{2, 2, 0, 5, 5, 9, 1, 1}, PICTRAILING, {0, 5, 5, 9}, 1, "2 bytes after the 6"},
        {{2, 2, 0, 5}, PICSHORT, {0, 5}, 1, "short, 4 of 6 bytes"},
        {{0, 7}, PICWHOLE, {}, 0, "width   0\nheight  7\ncolours 0:\nwell formed: 2 bytes"},
        {{3}, PICNOHEADER, {}, 1, "1 bytes, not even a width and a height"},
        {{}, PICNOHEADER, {}, 1, "0 bytes"},
    };
    for (const auto &c : cases) {
        spill("in.pic", c.bytes);
        picfiletype pic;
        std::string err;
        ASSERT_TRUE(scanpic(file("in.pic").c_str(), &pic, &err)) << err;
        EXPECT_EQ(pic.form, c.form);
        EXPECT_EQ(pic.pixels, c.pixels);
        EXPECT_EQ(tool(PICTOOL " info in.pic"), c.status);
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    // Only whole pictures, trailing bytes aside, become PNGs.
    spill("short.pic", {2, 2, 0, 5});
    EXPECT_EQ(tool(PICTOOL " topng short.pic out.png"), 1);
    spill("empty.pic", {0, 7});
    EXPECT_EQ(tool(PICTOOL " topng empty.pic out.png"), 1);
    EXPECT_FALSE(exists("out.png"));
    spill("long.pic", {1, 1, 9, 9});
    EXPECT_EQ(tool(PICTOOL " topng long.pic out.png && " PICTOOL " topic out.png back.pic"), 0);
    EXPECT_EQ(slurp("back.pic"), (std::vector<uint8_t>{1, 1, 9}));
}

// Sources without end stop at the largest picture, with one line.
TEST_F(pictool, endlessinput)
{
    for (const char *cmd : {"info /dev/zero", "info /dev/urandom", "topng /dev/zero z.png"}) {
        EXPECT_EQ(tool(std::string(PICTOOL " ") + cmd), 1) << cmd;
        EXPECT_NE(err.find("longer than any picture file"), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
    EXPECT_FALSE(exists("z.png"));
}

TEST_F(pictool, shippedpicturesroundtrip)
{
    int seen = 0;
    for (const auto &entry : std::filesystem::directory_iterator(PICDIR)) {
        if (entry.path().extension() != ".pic")
            continue;
        seen++;
        const std::string pic = entry.path().string();
        ASSERT_EQ(tool(PICTOOL " topng '" + pic + "' a.png && " PICTOOL " topic a.png back.pic"), 0) << err;
        std::ifstream in(pic, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(slurp("back.pic"), bytes) << pic;
    }
    EXPECT_GT(seen, 0) << "no pictures in " PICDIR;
}

} // namespace
