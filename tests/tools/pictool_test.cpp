/*
 * Tests the conversion between PNG images and .pic files, partly by calling functions such as
 * nearest, rgbatopic and scanpic directly and partly by running the pictool program through a
 * shell. The cases spell a .pic file out as a width byte, a height byte, then one palette index
 * per pixel, row by row. Inputs are spilled or written into the fixture's scratch folder, tool()
 * runs a command there, and the checks read its exit status, the captured out and err, and the
 * files it leaves. Expected colours come from shownrgb and backto, which separate what an entry
 * looks like from which entry a colour maps to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <png.h>
#include <sstream>

#include "picfile.h"
#include "toolstest.h"
#include "vgapalette.h"

namespace {

using pictool = scratch;

// The default palette entry as the window shows it.
std::vector<uint8_t> shownrgb(int index)
{
    // vgapalette fills in 6-bit components, 0 to 63, and widen6 spreads them over 0 to 255: 42
    // becomes 170, 63 becomes 255.
    uint8_t c[3];
    vgapalette(static_cast<uint8_t>(index), c);
    return {widen6(c[0]), widen6(c[1]), widen6(c[2])};
}

// The entry an exact palette colour maps back to: black is 16 (0 stays
// transparent), the second white 31 is 15.
int backto(int index)
{
    // Entries 248 and up are black like 0, so by colour alone they can't be told apart and all
    // land on 16.
    if (index == 0 || index >= 248)
        return 16;
    return index == 31 ? 15 : index;
}

// Writes raw 8-bit samples through libpng's simplified API, next to the overload that takes a
// picfiletype. data must hold w * h pixels of the format's channels without row padding; its size
// is not checked here.
bool writepng(const std::string &path, int w, int h, png_uint_32 format, const std::vector<uint8_t> &data)
{
    // The braces zero the struct, which libpng requires: its opaque pointer must be null and the
    // version set before the first call.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = format;
    // The zero after the path says the samples are 8-bit already, the zero after the data lets
    // libpng work out the row stride from width and format.
    return png_image_write_to_file(&img, path.c_str(), 0, data.data(), 0, nullptr) != 0;
}

// A PNG file as pictool topic reads it, without options.
bool pngtopic(const char *path, picfiletype *pic, std::string *err)
{
    imagetype img;
    return readpng(path, false, &img, err) && rgbatopic(img, convopttype(), pic, err);
}

// A 16x16 picture in which pixel i has colour i, so a wrong pixel's position names the entry that
// went astray.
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
    // Each case pins a tie or a near miss. For 200,0,0 the red 170 is 30 away and 255 is 55 away,
    // so 4 wins; for 90,90,90 the grey 85 is 5 away and 80 is 10 away, so 8 wins.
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
    // Steps of 15 reach both 0 and 255, as 255 is 17 * 15: 18 values a channel, 5832 colours.
    // ASSERT stops at the first miss instead of printing thousands.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                ASSERT_NE(nearest(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)), 0);
}

TEST(nearest, paletteentriescomeback)
{
    // Goes through the colour alone, so entries that look the same collapse onto one; backto names
    // the one expected.
    for (int i = 0; i < 256; i++) {
        const std::vector<uint8_t> c = shownrgb(i);
        EXPECT_EQ(nearest(c[0], c[1], c[2]), backto(i)) << i;
    }
}

// Mapping by colour would turn 31 into 15 and 248 into 16, so getting every index back shows that
// the PNG carries the indices themselves and that reading it uses them.
TEST_F(pictool, roundtripkeepseveryindex)
{
    const picfiletype pic = allcolours();
    std::string err;
    picfiletype back;
    ASSERT_TRUE(writepng(file("all.png").c_str(), pic, false, &err)) << err;
    ASSERT_TRUE(pngtopic(file("all.png").c_str(), &back, &err)) << err;
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.height, 16);
    EXPECT_EQ(back.pixels, pic.pixels);

    // Opaque, colour 0 is black, and black is not transparent.
    ASSERT_TRUE(writepng(file("opaque.png").c_str(), pic, true, &err)) << err;
    ASSERT_TRUE(pngtopic(file("opaque.png").c_str(), &back, &err)) << err;
    std::vector<uint8_t> want = pic.pixels;
    // Just pixel 0 changes. The other blacks, 248 to 255, keep their own indices even here,
    // because they are read as indices and not matched by colour.
    want[0] = 16;
    EXPECT_EQ(back.pixels, want);
}

// Every colour type through libpng: exact palette colours come back as
// their entries, pixels under half opacity as 0.
TEST_F(pictool, paletteimagesconvertexactly)
{
    // The grey formats store one sample a pixel, so they can carry just the entries whose three
    // components are equal.
    std::vector<int> all, greys;
    for (int i = 0; i < 256; i++) {
        all.push_back(i);
        const std::vector<uint8_t> c = shownrgb(i);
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
    // 128 and 127 sit on either side of the cut: 128 keeps its colour, 127 becomes 0.
    const uint8_t alphas[] = {255, 128, 127, 0};
    for (const auto &k : kinds) {
        const int channels = PNG_IMAGE_PIXEL_CHANNELS(k.format);
        const bool alpha = k.format & PNG_FORMAT_FLAG_ALPHA;
        std::vector<std::pair<int, uint8_t>> pixels; // entry, opacity
        // Formats without alpha take the list of entries once, as opaque; those with alpha take it
        // once for each opacity.
        for (const uint8_t a : alphas)
            for (const int e : k.entries)
                if (alpha || a == 255)
                    pixels.emplace_back(e, a);
        // Fills the last row of 16 with opaque pixels, since h below is a whole division and a
        // partial row would be lost. RGBA gives 4 * 256 = 1024 pixels, so 64 rows, well under the
        // limit of 255.
        while (pixels.size() % 16)
            pixels.emplace_back(k.entries[0], 255);
        const int w = 16;
        const int h = static_cast<int>(pixels.size() / 16);
        std::vector<uint8_t> data;
        std::vector<uint8_t> want;
        for (const auto &[e, a] : pixels) {
            const std::vector<uint8_t> c = shownrgb(e);
            // A grey pixel takes the first component alone, which stands for all three.
            data.insert(data.end(), c.begin(), c.begin() + (channels >= 3 ? 3 : 1));
            if (alpha)
                data.push_back(a);
            // Opacity is looked at first: a clear pixel is 0 whatever its colour. The PNG written
            // here has no palette, so an opaque pixel is matched by colour and entry 31 is
            // expected as 15.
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

// Width and height are one byte each in a .pic file, so 255 is the largest side and 256 must be
// refused rather than wrap to 0.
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
        // Without this the file of the 255x255 case would still be there when the refused sizes
        // check that none was written.
        std::filesystem::remove(file("out.pic"));
    }
}

TEST_F(pictool, refusesbadinput)
{
    // 20 * 20 pixels of 3 bytes make the 1200.
    ASSERT_TRUE(writepng(file("good.png"), 20, 20, PNG_FORMAT_RGB, std::vector<uint8_t>(1200, 7)));
    std::vector<uint8_t> good = slurp("good.png");
    spill("half.png", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
    spill("text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
    std::filesystem::create_directory(file("dir.png"));
    // A valid picture that stands as the output of each failing conversion below; its bytes must
    // survive, so a failure may neither truncate nor replace an existing file.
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
    // Here the input is good and the output can't be created, which must also end in status 1.
    EXPECT_EQ(tool(PICTOOL " topic good.png nodir/out.pic"), 1);
    EXPECT_EQ(tool(PICTOOL " topng missing.pic out.png"), 1);
    EXPECT_FALSE(exists("out.png"));
    // The five are good.png, half.png, text.png, dir.png and keep.pic. tool() removes its own
    // stdout and stderr files, so they don't count; a new file spilled in this test changes the
    // number.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 5) << "no temporary file left";
}

TEST_F(pictool, arguments)
{
    for (const char *help : {" --help", " -h"}) {
        EXPECT_EQ(tool(std::string(PICTOOL) + help), 0) << help;
        EXPECT_NE(out.find("pictool topic [--dither] [--aspect] [--fit] [--tile] IN.png OUT.pic"), std::string::npos);
    }
    EXPECT_EQ(tool(PICTOOL " --version"), 0);
    // Found at position 0, so the output has to begin with the name, not just contain it.
    EXPECT_EQ(out.find("pictool "), 0u) << out;
    // Status 2 is for a wrong command line, 1 for work that failed. None of the named files exist,
    // so getting 2 also shows that arguments are checked before a file is opened.
    for (const char *args : {"", "frob a b", "topic a.png", "topng --clear a.pic b.png", "info a b"}) {
        EXPECT_EQ(tool(std::string(PICTOOL " ") + args), 2) << args;
        EXPECT_NE(err.find("usage:"), std::string::npos) << args;
    }
}

// info says whether the programs use the file as it stands, as beadtrail
// decides: bytes after the pixels are never read, missing pixels are
// colour 0, and a picture without pixels is no background.
TEST_F(pictool, scanandinfo)
{
    // pixels holds what the file has, not what the header promises: 1x22 needs 2 + 22 = 24 bytes,
    // the case has 3, so one pixel is read. Trailing bytes leave the status at 0; a short file, no
    // header or no pixels give 1, although {0, 7} counts as PICWHOLE. The gap of 19 is the 20
    // pixels between links less the 1 row.
    const struct {
        std::vector<uint8_t> bytes;
        picform form;
        std::vector<uint8_t> pixels;
        int status;
        const char *says;
    } cases[] = {
        {{2, 2, 0, 5, 5, 9}, PICWHOLE, {0, 5, 5, 9}, 0, "colours 3: 0 5 9\nwell formed: 6 bytes\n"},
        {{1, 3, 0, 5, 0}, PICWHOLE, {0, 5, 0}, 0, "as a link: 1 row long, the links 20 pixels apart: a gap of 19"},
        {{1, 22, 5}, PICSHORT, {5}, 1, "short: 3 of 24 bytes"},
        {{1, 2, 0, 0}, PICWHOLE, {0, 0}, 0, "as a link: all colour 0"},
        {{2, 2, 0, 5, 5, 9, 1, 1}, PICTRAILING, {0, 5, 5, 9}, 0, "well formed: 6 bytes, and 2 bytes after them"},
        {{2, 2, 0, 5}, PICSHORT, {0, 5}, 1, "short: 4 of 6 bytes; the programs show the 2 missing pixels as colour 0"},
        {{0, 7}, PICWHOLE, {}, 1, "width   0\nheight  7\ncolours 0:\nwell formed: 2 bytes; without pixels"},
        {{9, 0, 1}, PICTRAILING, {}, 1, "a background needs at least one"},
        {{3}, PICNOHEADER, {}, 1, "1 bytes, not even a width and a height"},
        {{}, PICNOHEADER, {}, 1, "0 bytes"},
    };
    for (const auto &c : cases) {
        spill("in.pic", c.bytes);
        picfiletype pic;
        // Hides the fixture's err inside the loop; tool() still fills the fixture's own.
        std::string err;
        // scanpic succeeds even for an empty file: what is wrong with the contents is told by
        // form, not by the return value.
        ASSERT_TRUE(scanpic(file("in.pic").c_str(), &pic, &err)) << err;
        EXPECT_EQ(pic.form, c.form);
        EXPECT_EQ(pic.pixels, c.pixels);
        EXPECT_EQ(tool(PICTOOL " info in.pic"), c.status) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    // 300 is wider than a picture may be, yet info reports the size of the PNG and leaves the
    // limit to topic.
    ASSERT_TRUE(writepng(file("in.png"), 300, 20, PNG_FORMAT_GRAY, std::vector<uint8_t>(6000, 1)));
    EXPECT_EQ(tool(PICTOOL " info in.png"), 1);
    EXPECT_EQ(out, "in.png: a PNG image of 300x20, not a picture file (pictool topic converts it)\n");
    EXPECT_EQ(tool(PICTOOL " topng in.png out.png"), 1);
    EXPECT_NE(err.find("a PNG image, not a picture file"), std::string::npos) << err;

    // A short picture converts as the programs show it, with a warning.
    spill("short.pic", {2, 2, 7, 5});
    // --opaque turns the two missing pixels from clear into black, so they come back as 16 and not
    // 0. tool() appends its redirections to the end of the line, so with && err holds the second
    // command's messages alone.
    EXPECT_EQ(tool(PICTOOL " topng --opaque short.pic out.png && " PICTOOL " topic out.png back.pic"), 0);
    EXPECT_EQ(slurp("back.pic"), (std::vector<uint8_t>{2, 2, 7, 5, 16, 16}));
    spill("short.pic", {2, 2, 7, 5});
    EXPECT_EQ(tool(PICTOOL " topng short.pic out.png"), 0);
    EXPECT_EQ(err, "pictool: short.pic: 2 of 4 pixels missing, taken as colour 0\n"
                   "pictool: wrote out.png: 2x2, 3 colours\n");
    // The parentheses matter: tool() appends its own >stdout, and in a plain command that later
    // redirection would win and leave piped.png empty.
    EXPECT_EQ(tool("(" PICTOOL " topng short.pic - >piped.png)"), 0);
    EXPECT_EQ(err, "pictool: short.pic: 2 of 4 pixels missing, taken as colour 0\n"
                   "pictool: wrote standard output: 2x2, 3 colours\n");
    EXPECT_EQ(slurp("piped.png"), slurp("out.png"));
    spill("empty.pic", {0, 7});
    EXPECT_EQ(tool(PICTOOL " topng empty.pic none.png"), 1);
    EXPECT_FALSE(exists("none.png"));
    // The second 9 lies past the single pixel and is dropped on the way through the PNG.
    spill("long.pic", {1, 1, 9, 9});
    EXPECT_EQ(tool(PICTOOL " topng long.pic out.png && " PICTOOL " topic out.png back.pic"), 0);
    EXPECT_EQ(slurp("back.pic"), (std::vector<uint8_t>{1, 1, 9}));
}

// A smooth gradient of muted colours, between the palette's entries.
std::vector<uint8_t> gradient(int w, int h)
{
    // For 240x64 red runs from 90 to 169 and green from 110 to 169 across, blue from 150 to 199
    // down. The values never reach the upper ends, as x / w and y / h stay below 1.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(90 + 80 * x / w), static_cast<uint8_t>(110 + 60 * x / w),
                                   static_cast<uint8_t>(150 + 50 * y / h)});
    return rgb;
}

// The mean distance between the source's and the picture's mean colours
// over blocks of 8x8 pixels: how far the picture looks off from a step
// back.
double blockerror(const std::vector<uint8_t> &rgb, const picfiletype &pic)
{
    // rgb must have the picture's own size, three bytes a pixel. Partial blocks at the right and
    // bottom are left out, so the picture has to be at least 8x8: with no block the result is 0 /
    // 0.
    double total = 0;
    int blocks = 0;
    for (int by = 0; by + 8 <= pic.height; by += 8)
        for (int bx = 0; bx + 8 <= pic.width; bx += 8) {
            double d2 = 0;
            for (int c = 0; c < 3; c++) {
                double want = 0, got = 0;
                for (int y = by; y < by + 8; y++)
                    for (int x = bx; x < bx + 8; x++) {
                        want += rgb[(static_cast<std::size_t>(y) * pic.width + x) * 3 + c];
                        got += shownrgb(
                            pic.pixels[static_cast<std::size_t>(y) * pic.width + x])[static_cast<std::size_t>(c)];
                    }
                // want and got are sums over 64 pixels, so the squared difference is divided by 64
                // twice to give that of the means: sums 640 apart are means 10 apart and add 100.
                d2 += (want - got) * (want - got) / (64.0 * 64.0);
            }
            total += std::sqrt(d2);
            blocks++;
        }
    return total / blocks;
}

TEST_F(pictool, ditheringkeepsgradients)
{
    const int w = 240, h = 64;
    const std::vector<uint8_t> rgb = gradient(w, h);
    ASSERT_TRUE(writepng(file("sky.png"), w, h, PNG_FORMAT_RGB, rgb));
    ASSERT_EQ(tool(PICTOOL " topic sky.png flat.pic && " PICTOOL " topic --dither sky.png dithered.pic"), 0) << err;
    picfiletype flat, dithered;
    std::string e;
    ASSERT_TRUE(scanpic(file("flat.pic").c_str(), &flat, &e)) << e;
    ASSERT_TRUE(scanpic(file("dithered.pic").c_str(), &dithered, &e)) << e;
    // blockerror indexes pixels by the header's size, so a short file has to be caught before it
    // runs.
    ASSERT_EQ(dithered.pixels.size(), static_cast<std::size_t>(w * h));
    const double bands = blockerror(rgb, flat), spread = blockerror(rgb, dithered);
    // Without dithering whole areas fall to one entry and are off by the same amount; dithering
    // mixes entries so that block means come at least three times closer.
    EXPECT_LT(spread * 3, bands) << spread << " against " << bands;
    EXPECT_GT(colourcount(dithered), colourcount(flat));
}

// A gradient across tiles in seams; --tile blends them away, leaving the
// picture but its blended first eighth as it was, and info says which.
TEST_F(pictool, tilingblendstheseams)
{
    const int w = 240, h = 64;
    ASSERT_TRUE(writepng(file("sky.png"), w, h, PNG_FORMAT_RGB, gradient(w, h)));
    ASSERT_EQ(tool(PICTOOL " topic sky.png plain.pic && " PICTOOL " topic --tile sky.png tiled.pic"), 0) << err;
    picfiletype plain, tiled;
    std::string e;
    ASSERT_TRUE(scanpic(file("plain.pic").c_str(), &plain, &e)) << e;
    ASSERT_TRUE(scanpic(file("tiled.pic").c_str(), &tiled, &e)) << e;
    // Tiling gives up an eighth of each side: 240 - 30 = 210 and 64 - 8 = 56. These must be
    // ASSERTs, as the loop below indexes both pictures by these sizes.
    ASSERT_EQ(tiled.width, 210);
    ASSERT_EQ(tiled.height, 56);
    double across = 0, down = 0;
    tileseams(plain, &across, &down);
    // The right edge has red 169 where the next tile starts again at 90, so the plain picture must
    // show a seam across.
    EXPECT_GT(across, SEAMSHOWS);
    tileseams(tiled, &across, &down);
    EXPECT_LE(across, SEAMSHOWS);
    EXPECT_LE(down, SEAMSHOWS);
    long moved = 0;
    // Starts past the blended strips, 8 rows and 30 columns. The two pictures differ in row
    // length, 210 against 240, so each pixel is looked up with its own stride.
    for (int y = 8; y < tiled.height; y++)
        for (int x = 30; x < tiled.width; x++)
            moved += tiled.pixels[static_cast<std::size_t>(y * tiled.width + x)] !=
                     plain.pixels[static_cast<std::size_t>(y * w + x)];
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(tool(PICTOOL " info plain.pic"), 0);
    EXPECT_NE(out.find("its edges meet in seams"), std::string::npos) << out;
    EXPECT_EQ(tool(PICTOOL " info tiled.pic"), 0);
    EXPECT_NE(out.find("as a background: 1.5 x 3.6 tiles fill the screen; its edges meet smoothly"), std::string::npos)
        << out;
}

// Transparent pixels stay 0 under dithering and take none of the error;
// exact palette colours of an indexed image keep their entries.
TEST_F(pictool, ditheringkeepsexactandclearpixels)
{
    // Has both rgba and index, as an indexed PNG would give. Every fifth pixel, from 0 on, is
    // fully clear.
    imagetype img;
    img.width = 16;
    img.height = 16;
    for (int i = 0; i < 256; i++) {
        const std::vector<uint8_t> c = shownrgb(i);
        img.rgba.insert(img.rgba.end(), c.begin(), c.end());
        img.rgba.push_back(i % 5 ? 255 : 0);
        img.index.push_back(static_cast<uint8_t>(i));
    }
    convopttype opts;
    opts.dither = true;
    picfiletype pic;
    std::string err;
    ASSERT_TRUE(rgbatopic(img, opts, &pic, &err)) << err;
    // 31 has to stay 31 here, not become 15, since the index settles the entry even with dithering
    // on; 250 is a multiple of 5 and becomes 0.
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(pic.pixels[i], i % 5 ? i : 0) << i;
}

TEST(rgbatopic, refusesimagesthatdonotmatchtheirsize)
{
    imagetype img;
    img.width = 2;
    img.height = 2;
    img.rgba.assign(16, 255);
    picfiletype pic;
    std::string err;
    // The accepted case comes first: 2 * 2 * 4 = 16 bytes and an empty index, so the refusals
    // below are down to what each case changes.
    ASSERT_TRUE(rgbatopic(img, convopttype(), &pic, &err)) << err;
    // -1 by -1 multiplies to 1 pixel and so matches its 4 bytes; the sign has to be checked by
    // itself. An index, when there is one, needs an entry for each pixel: 3 for 4 pixels is
    // refused.
    const struct {
        int w, h;
        std::size_t rgba, index;
        const char *says;
    } cases[] = {
        {0, 5, 0, 0, "no pixels"},
        {-1, -1, 4, 0, "no pixels"},
        {2, 2, 15, 0, "do not match"},
        {2, 2, 16, 3, "do not match"},
    };
    for (const auto &c : cases) {
        img.width = c.w;
        img.height = c.h;
        img.rgba.assign(c.rgba, 255);
        img.index.assign(c.index, 1);
        EXPECT_FALSE(rgbatopic(img, convopttype(), &pic, &err)) << c.w << "x" << c.h;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(pictool, aspectandfit)
{
    // --aspect takes 5/6 of the height, rounded: 19 gives 16, 306 gives 255, 307 gives 256 and is
    // refused. --fit scales the longer side to 255 and never enlarges: 500 * 255 / 1000 = 127.5
    // gives 128. With both, 500 * 5/6 * 255/1000 gives 106. 9000x10 would keep less than half a
    // row and is refused. --tile drops an eighth rounded down, after fitting: 255 - 31 = 224, 128
    // - 16 = 112, and 7 loses nothing.
    const struct {
        int w, h;
        const char *opts;
        int pw, ph; // 0: refused
    } cases[] = {
        {60, 60, "--aspect", 60, 50},
        {17, 19, "--aspect", 17, 16},
        {1, 1, "--aspect", 1, 1},
        {255, 306, "--aspect", 255, 255},
        {255, 307, "--aspect", 0, 0},
        {1000, 500, "--fit", 255, 128},
        {300, 3000, "--fit", 26, 255},
        {1000, 500, "--fit --aspect", 255, 106},
        {200, 100, "--fit", 200, 100},
        {9000, 10, "--fit", 0, 0},
        {64, 40, "--tile", 56, 35},
        {7, 7, "--tile", 7, 7},
        {1000, 500, "--fit --tile", 224, 112},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.opts);
        ASSERT_TRUE(writepng(file("in.png"), c.w, c.h, PNG_FORMAT_RGB,
                             std::vector<uint8_t>(static_cast<std::size_t>(c.w) * c.h * 3, 170)));
        // Clears the previous case's result, so a run that writes nothing can't pass on an old
        // file.
        std::filesystem::remove(file("out.pic"));
        EXPECT_EQ(tool(std::string(PICTOOL " topic ") + c.opts + " in.png out.pic"), c.pw ? 0 : 1) << err;
        if (!c.pw) {
            EXPECT_NE(err.find("too large"), std::string::npos) << err;
            continue;
        }
        std::vector<uint8_t> want = {static_cast<uint8_t>(c.pw), static_cast<uint8_t>(c.ph)};
        want.resize(2 + static_cast<std::size_t>(c.pw) * c.ph, 7); // light grey 170 everywhere
        EXPECT_EQ(slurp("out.pic"), want);
        // Compared whole, so an extra warning fails too.
        EXPECT_EQ(err,
                  "pictool: wrote out.pic: " + std::to_string(c.pw) + "x" + std::to_string(c.ph) + ", 1 colours\n");
    }
}

// Scaling down averages colour weighted by opacity: clear pixels lend the
// mix none of their colour, and the edge between two halves stays sharp.
TEST_F(pictool, fitaveragesbyopacity)
{
    // 510x4 shrinks by exactly 2 to 255x2, so each result pixel averages one 2x2 block.
    const int w = 510, h = 4;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool left = x < w / 2;
            // Three blue pixels and a clear red one average to pure blue when weighted by opacity;
            // a plain mean would mix in a quarter of the red. The block's opacity, 3/4 of 255,
            // stays above half, so the pixel is not clear.
            const bool clear = left && x % 2 && y % 2; // one of each 2x2
            const std::vector<uint8_t> c = clear  ? std::vector<uint8_t>{255, 0, 0}
                                           : left ? std::vector<uint8_t>{0, 0, 170}
                                                  : std::vector<uint8_t>{255, 255, 255};
            rgba.insert(rgba.end(), c.begin(), c.end());
            rgba.push_back(clear ? 0 : 255);
        }
    ASSERT_TRUE(writepng(file("in.png"), w, h, PNG_FORMAT_RGBA, rgba));
    ASSERT_EQ(tool(PICTOOL " topic --fit in.png out.pic"), 0) << err;
    const std::vector<uint8_t> got = slurp("out.pic");
    ASSERT_EQ(got.size(), 2u + 255 * 2);
    for (int x = 0; x < 255; x++)
        if (x != 127) {                                   // the column that mixes both halves
            EXPECT_EQ(got[2 + x], x < 127 ? 1 : 15) << x; // blue, white
        }
}

TEST_F(pictool, topngaspect)
{
    for (const int h : {1, 5, 19, 200, 255}) {
        SCOPED_TRACE(h);
        std::vector<uint8_t> bytes = {3, static_cast<uint8_t>(h)};
        // Row r is filled with colour r + 1, so no row is the transparent 0 and 255 rows still fit
        // a byte.
        for (int r = 0; r < h; r++)
            bytes.insert(bytes.end(), 3, static_cast<uint8_t>(r + 1));
        spill("in.pic", bytes);
        ASSERT_EQ(tool(PICTOOL " topng --aspect in.pic tall.png"), 0) << err;
        // h * 6 / 5 rounded to the nearest: 19 gives 116 / 5 = 23, 1 stays 1, 255 gives 306.
        const int th = (h * 6 + 2) / 5;
        EXPECT_EQ(err, "pictool: wrote tall.png: 3x" + std::to_string(th) + ", " + std::to_string(h) + " colours\n");
        // Back through --aspect: the size returns (rows that straddle two
        // are averaged), the first row is as it was.
        ASSERT_EQ(tool(PICTOOL " topic --aspect tall.png back.pic"), 0) << err;
        const std::vector<uint8_t> back = slurp("back.pic");
        ASSERT_EQ(back.size(), bytes.size());
        // Five bytes are the width, the height and the first row of three pixels.
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 5),
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5));
        // 255 rows become 306, too tall for topic without --aspect.
        if (th > 255)
            continue;
        // Row r of the PNG shows row r * h / th of the picture.
        ASSERT_EQ(tool(PICTOOL " topic tall.png tall.pic"), 0) << err;
        const std::vector<uint8_t> tall = slurp("tall.pic");
        ASSERT_EQ(tall.size(), 2u + 3 * th);
        // For h = 5 and th = 6 the rows show 1, 1, 2, 3, 4, 5: the first is doubled.
        for (int r = 0; r < th; r++)
            EXPECT_EQ(tall[2 + 3 * r], r * h / th + 1) << "row " << r;
    }
}

TEST_F(pictool, palette)
{
    ASSERT_EQ(tool(PICTOOL " palette pal.png pal.gpl"), 0);
    EXPECT_EQ(err, "pictool: wrote pal.png: 256x256, 256 colours\npictool: wrote pal.gpl: 256 colours\n");
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, file("pal.png").c_str()));
    EXPECT_EQ(img.width, 256u);
    EXPECT_EQ(img.height, 256u);
    // The format has to be chosen before PNG_IMAGE_SIZE, which works out the buffer from it.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    // The chart is 16x16 squares of 16 pixels each, entries running left to right, then down: x
    // 35, y 20 lies in square 2 of row 1, entry 18.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            ASSERT_EQ(std::vector<uint8_t>(&rgb[(y * 256 + x) * 3], &rgb[(y * 256 + x) * 3 + 3]),
                      shownrgb(y / 16 * 16 + x / 16))
                << x << "," << y;
    const std::vector<uint8_t> gpl = slurp("pal.gpl");
    std::istringstream in(std::string(gpl.begin(), gpl.end()));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "GIMP Palette");
    int entries = 0;
    while (std::getline(in, line)) {
        int r, g, b, i;
        // Passes over header and comment lines; an entry is red, green, blue and its index, and
        // the indices must come in order.
        if (std::sscanf(line.c_str(), "%d %d %d %d", &r, &g, &b, &i) != 4)
            continue;
        EXPECT_EQ(i, entries);
        EXPECT_EQ((std::vector<uint8_t>{uint8_t(r), uint8_t(g), uint8_t(b)}), shownrgb(i));
        entries++;
    }
    EXPECT_EQ(entries, 256);
}

// Sources without end stop at the largest picture, with one line.
TEST_F(pictool, endlessinput)
{
    // The largest picture has 2 + 255 * 255 = 65027 bytes, so reading can stop soon after that; a
    // reader that waited for the end would never return.
    for (const char *cmd : {"info /dev/zero", "info /dev/urandom", "topng /dev/zero z.png"}) {
        EXPECT_EQ(tool(std::string(PICTOOL " ") + cmd), 1) << cmd;
        EXPECT_NE(err.find("longer than any picture file"), std::string::npos) << err;
        // The first newline is also the last character, so there is exactly one line. An empty err
        // would pass this too, as npos equals size() - 1 at size 0; the check above rules that
        // out.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
    EXPECT_FALSE(exists("z.png"));
}

// A PNG from a pipe costs about what the same file costs, not the most
// any PNG may take.
TEST_F(pictool, apipedpngcostswhatthefilecosts)
{
    if (TOOLS_SANITIZED)
        GTEST_SKIP() << "the sanitizers' shadow memory does not fit a small address space";
    ASSERT_TRUE(writepng(file("one.png"), 1, 1, PNG_FORMAT_RGB, {1, 2, 3}));
    // The least limit, in steps of 1 MB, the file converts under.
    int kb = 4000;
    // ulimit -v counts in KB and binds the subshell alone, so each try starts unlimited. The last,
    // successful try leaves o.pic, which cmp reads below.
    while (kb < 100000 && tool("(ulimit -v " + std::to_string(kb) + "; " PICTOOL " topic one.png o.pic)") != 0)
        kb += 1000;
    ASSERT_LT(kb, 100000) << err;
    // Grants 2000 KB over the file's own need. cat runs outside the limit, and cmp makes sure the
    // piped result is the same picture.
    EXPECT_EQ(tool("((cat one.png | (ulimit -v " + std::to_string(kb + 2000) +
                   "; " PICTOOL " topic /dev/stdin p.pic)) && cmp o.pic p.pic)"),
              0)
        << err;
}

TEST_F(pictool, shippedpicturesroundtrip)
{
    int seen = 0;
    // tool() changes to the scratch folder first, so PICDIR has to be an absolute path for the
    // commands to find the pictures.
    for (const auto &entry : std::filesystem::directory_iterator(PICDIR)) {
        if (entry.path().extension() != ".pic")
            continue;
        seen++;
        const std::string pic = entry.path().string();
        ASSERT_EQ(tool(PICTOOL " topng '" + pic + "' a.png && " PICTOOL " topic a.png back.pic"), 0) << err;
        // Read directly, since slurp looks in the scratch folder.
        std::ifstream in(pic, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Byte for byte, so a shipped picture must be well formed: trailing bytes would be dropped
        // and missing pixels filled in, and either would differ.
        EXPECT_EQ(slurp("back.pic"), bytes) << pic;
    }
    // Keeps the test from passing on a folder without pictures, where the loop checks nothing.
    EXPECT_GT(seen, 0) << "no pictures in " PICDIR;
}

} // namespace
