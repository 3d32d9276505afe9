#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gif_lib.h>

#include <unistd.h>

#include "beadtrail.h"
#include "crc32.h"
#include "fintrail.h"
#include "gifanim.h"
#include "liverec.h"
#include "record.h"
#include "screen.h"
#include "simpc.h"
#include "toolstest.h"
#include "vgapalette.h"

namespace {

using trailrec = scratch;

using rgbframe = std::vector<uint8_t>; // 3 bytes a pixel

// frames and delays run in parallel, one entry for each image of the GIF. Delays are in hundredths
// of a second, the unit of the format.
struct movie {
    int width = 0;
    int height = 0;
    bool loops = false;
    std::vector<rgbframe> frames; // each as shown, earlier frames composed in
    std::vector<int> delays;
};

// Appends to m and clears nothing, so it needs a fresh movie. Once the file is open, each way out
// closes it again.
bool readmovie(const std::string &path, movie *m)
{
    int code = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif)
        return false;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &code);
        return false;
    }
    m->width = gif->SWidth;
    m->height = gif->SHeight;
    // One canvas serves all images: each draws over what the earlier ones left, and a copy is
    // stored as the frame. An image that holds only the changed part thus still yields a full
    // frame.
    rgbframe canvas(static_cast<std::size_t>(m->width) * m->height * 3, 0);
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage &img = gif->SavedImages[i];
        // An application extension on an image is taken as the sign of looping; its name and
        // repeat count are not read.
        for (int e = 0; e < img.ExtensionBlockCount; e++)
            if (img.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE)
                m->loops = true;
        GraphicsControlBlock gcb{};
        // giflib first sets the transparent colour to -1, so an image without a control block has
        // no colour that is skipped below.
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // An image's own colour map goes before the one shared by the file.
        const ColorMapObject *map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc &d = img.ImageDesc;
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++) {
                const int c = img.RasterBits[y * d.Width + x];
                // A transparent pixel means no change here, so the canvas keeps the colour of the
                // earlier frame.
                if (c == gcb.TransparentColor)
                    continue;
                // The image may cover only part of the screen. With Left 10 and Top 2 on a screen
                // 320 wide, its first pixel lands at byte (2 * 320 + 10) * 3 = 1950.
                uint8_t *p = &canvas[(static_cast<std::size_t>(d.Top + y) * m->width + d.Left + x) * 3];
                p[0] = map->Colors[c].Red;
                p[1] = map->Colors[c].Green;
                p[2] = map->Colors[c].Blue;
            }
        m->frames.push_back(canvas);
        m->delays.push_back(gcb.DelayTime);
    }
    DGifCloseFile(gif, &code);
    return true;
}

// Video memory as the GIF must show it: each row 6/5 as tall, scaled up.
rgbframe shownas(const uint8_t *vram, const uint8_t dac[256][3], int scale)
{
    const int w = 320 * scale, h = 240 * scale;
    rgbframe f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // At scale 1, GIF rows 0 to 5 show video rows 0, 0, 1, 2, 3 and 4, so five rows fill
            // six. At scale 2 the same formula works on 480 rows, and x / 2 doubles each column.
            const uint8_t *c = dac[vram[(y * 200 / h) * 320 + x / scale]];
            f.insert(f.end(), {widen6(c[0]), widen6(c[1]), widen6(c[2])});
        }
    return f;
}

// The 6-bit palette of a program that sets no colours of its own. A test whose program does change
// an entry has to patch it here before calling shownas().
struct defaultdac {
    uint8_t c[256][3];
    defaultdac()
    {
        for (int i = 0; i < 256; i++)
            vgapalette(static_cast<uint8_t>(i), c[i]);
    }
};

// Pixels that differ between two pictures of the same size.
long diffs(const rgbframe &a, const rgbframe &b)
{
    // -1 is neither 0 nor above 0, so frames of different size fail the checks for equal pictures
    // as well as those for different ones.
    if (a.size() != b.size())
        return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

// A small program with the frame rhythm of beadtrail: one dot a frame at
// the pointer, in colour 100, whose red the frame sets to its number / 4.
int dots()
{
    initscrn(GRAPHICSMODE);
    initmouse();
    mousex();
    mousey();
    while (buttonpressed())
        ;
    for (int8_t n = 0; !buttonpressed(); n = static_cast<int8_t>((n + 1) & 0x7f)) {
        const int16_t x = mousex();
        putpixel(x, mousey(), 100, 0);
        palette(100, static_cast<int8_t>(n / 4), 0, 0);
    }
    initscrn(3);
    while (buttonpressed())
        ;
    return 0;
}

// Ends at once without a frame or a pointer read, for the case where the program stops before the
// recording is complete.
int quits()
{
    return 0;
}

// The four arguments describe the move, but dots() reads the pointer equally often for each one,
// so they are ignored.
int threereads(int16_t, int16_t, int16_t, int16_t)
{
    return 3;
}

// The list ends at a null pointer, so this one is empty.
const char *const nopictures[] = {nullptr};

// fintrail with every distinct picture it shows kept by the simulated PC.
int watchedfintrail()
{
    sim_capture(true);
    return fintrailmain();
}

// Frames of noise (every code width, and the table full and cleared many
// times), a still frame, a palette change and a larger scale: every frame
// decodes to the picture given, with its delay.
TEST_F(trailrec, gifanimframesdecodeexactly)
{
    for (int scale : {1, 2}) {
        std::FILE *fp = std::fopen(file("anim.gif").c_str(), "wb");
        ASSERT_TRUE(fp);
        gifanimtype g;
        ASSERT_TRUE(gifopen(&g, fp, scale));
        defaultdac dac;
        std::vector<uint8_t> vram(64000, 0);
        std::vector<rgbframe> want;
        std::srand(9);
        for (int f = 0; f < 6; f++) {
            if (f == 1 || f == 4) // noise over the whole screen, then over a corner
                for (std::size_t i = 0; i < vram.size(); i++)
                    vram[i] = f == 1 || (i % 320 < 40 && i / 320 < 30) ? static_cast<uint8_t>(std::rand()) : vram[i];
            if (f == 3)
                dac.c[7][0] = 63;
            if (f == 5) // all 256 indices changed: no index is free to be transparent
                for (int i = 0; i < 256; i++)
                    vram[static_cast<std::size_t>(i)] = static_cast<uint8_t>(255 - vram[static_cast<std::size_t>(i)]);
            ASSERT_TRUE(gifframe(&g, vram.data(), dac.c, f + 2));
            want.push_back(shownas(vram.data(), dac.c, scale));
        }
        ASSERT_TRUE(gifclose(&g));
        std::fclose(fp);
        movie m;
        ASSERT_TRUE(readmovie(file("anim.gif"), &m));
        EXPECT_TRUE(m.loops);
        ASSERT_EQ(m.frames.size(), want.size());
        for (std::size_t f = 0; f < want.size(); f++) {
            EXPECT_EQ(diffs(m.frames[f], want[f]), 0) << "frame " << f << ", scale " << scale;
            EXPECT_EQ(m.delays[f], static_cast<int>(f) + 2);
        }
    }
}

TEST(gifanim, afailedwriteisfalse)
{
    std::FILE *fp = std::fopen("/dev/full", "wb");
    ASSERT_TRUE(fp);
    gifanimtype g;
    gifopen(&g, fp, 1);
    const uint8_t vram[64000] = {};
    const defaultdac dac;
    bool ok = true;
    for (int f = 0; f < 3 && ok; f++)
        ok = gifframe(&g, vram, dac.c, 4);
    EXPECT_FALSE(ok && gifclose(&g));
    EXPECT_FALSE(gifframe(&g, vram, dac.c, 4)) << "nothing more after a failure";
    std::fclose(fp);
}

// A live recording times each frame as it was shown, on its own clock; a
// frame replaced within 2 hundredths gives way to the next, which takes
// its start.
TEST_F(trailrec, liverecordingtimesframesasshown)
{
    std::FILE *fp = std::fopen(file("live.gif").c_str(), "wb");
    ASSERT_TRUE(fp);
    static liverectype rec;
    const defaultdac dac;
    std::vector<uint8_t> vram(64000, 0);
    // [when shown (ms), its colour]; the recording stops at 1200 ms.
    const struct {
        double at;
        uint8_t colour;
    } shown[] = {{1000, 1}, {1010, 2}, {1040, 3}, {1056.7, 4}, {1073.3, 5}, {1075, 6}, {1140, 7}};
    recstart(&rec, fp, shown[0].at);
    for (const auto &s : shown) {
        std::fill(vram.begin(), vram.end(), s.colour);
        ASSERT_TRUE(recshown(&rec, vram.data(), dac.c, s.at));
    }
    ASSERT_TRUE(recstop(&rec, 1200));
    std::fclose(fp);
    EXPECT_EQ(rec.frames, 4);
    movie m;
    ASSERT_TRUE(readmovie(file("live.gif"), &m));
    // 2 from 0 to 4 hundredths, 4 from 4 to 7, 6 from 7 to 14, 7 to 20.
    const std::vector<int> delays = {4, 3, 7, 6};
    const uint8_t colours[] = {2, 4, 6, 7};
    EXPECT_EQ(m.delays, delays);
    ASSERT_EQ(m.frames.size(), 4u);
    for (std::size_t f = 0; f < 4; f++) {
        std::fill(vram.begin(), vram.end(), colours[f]);
        EXPECT_EQ(diffs(m.frames[f], shownas(vram.data(), dac.c, 1)), 0) << "frame " << f;
    }
    EXPECT_FALSE(recshown(&rec, vram.data(), dac.c, 1300)) << "over";
}

// Steps 7 to the right and swaps between y 150 and 50: (20, 150), (27, 50), (34, 150). No x
// repeats, so each sample adds a new dot. Up to 43 points stay on the screen; the next would be at
// x 321.
std::vector<pathpoint> zigzag(int n)
{
    std::vector<pathpoint> path;
    for (int k = 0; k < n; k++)
        path.push_back({static_cast<int16_t>(20 + 7 * k), static_cast<int16_t>(k % 2 ? 50 : 150), 0});
    return path;
}

TEST_F(trailrec, framesfollowthepath)
{
    const programtype dotprog = {"dots", dots, nopictures, threereads};
    const struct {
        long frames, skip;
        int scale;
    } cases[] = {{12, 0, 1}, {9, 3, 2}, {1, 0, 1}};
    // The three cases are a plain run, a run with skipped frames at double size, and the shortest
    // recording. The path of 40 samples is longer than any of them needs.
    for (const auto &c : cases) {
        recording rec;
        rec.prog = &dotprog;
        rec.path = zigzag(40);
        rec.frames = c.frames;
        rec.skip = c.skip;
        rec.scale = c.scale;
        rec.delay = 7;
        long made = 0;
        std::string err;
        ASSERT_TRUE(record(rec, file("dots.gif").c_str(), &made, &err)) << err;
        EXPECT_EQ(made, c.frames);
        movie m;
        ASSERT_TRUE(readmovie(file("dots.gif"), &m));
        EXPECT_EQ(m.width, 320 * c.scale);
        EXPECT_EQ(m.height, 240 * c.scale);
        EXPECT_TRUE(m.loops);
        ASSERT_EQ(m.frames.size(), static_cast<std::size_t>(c.frames));
        for (long k = 0; k < c.frames; k++) {
            // Frame k shows the dots of samples 0 .. skip + k, all in the
            // red of that frame.
            const long n = c.skip + k;
            // For the second case and k 8, n is 3 + 8 = 11: twelve dots are on the screen and the
            // red is 11 / 4 = 2. Dots from skipped frames count too, since the program drew them
            // before recording began.
            defaultdac dac;
            dac.c[100][0] = static_cast<uint8_t>(n / 4);
            dac.c[100][1] = dac.c[100][2] = 0;
            std::vector<uint8_t> vram(SCREENSIZE, 0);
            for (long s = 0; s <= n; s++)
                vram[rec.path[s].y * SCREENW + rec.path[s].x] = 100;
            EXPECT_EQ(diffs(m.frames[k], shownas(vram.data(), dac.c, c.scale)), 0) << "frame " << k;
            EXPECT_EQ(m.delays[k], 7);
        }
    }
}

// The checksum lines: one a frame, each the CRC-32 of that frame's video
// memory, which the zip check value pins down.
TEST_F(trailrec, crclinesfollowthepath)
{
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t *>("123456789"), 9), 0xcbf43926u);
    const programtype dotprog = {"dots", dots, nopictures, threereads};
    recording rec;
    rec.prog = &dotprog;
    rec.path = zigzag(40);
    rec.frames = 9;
    rec.skip = 2;
    rec.crc = true;
    long made = 0;
    std::string err;
    ASSERT_TRUE(record(rec, file("dots.txt").c_str(), &made, &err)) << err;
    EXPECT_EQ(made, 9);
    std::string want;
    std::vector<uint8_t> vram(SCREENSIZE, 0);
    for (long s = 0; s <= rec.skip + rec.frames - 1; s++) {
        vram[rec.path[s].y * SCREENW + rec.path[s].x] = 100;
        char line[16];
        std::snprintf(line, sizeof line, "%08x\n", static_cast<unsigned>(crc32(vram.data(), SCREENSIZE)));
        if (s >= rec.skip)
            want += line;
    }
    const std::vector<uint8_t> got = slurp("dots.txt");
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
}

// The GIF's pictures, repeats dropped, are the last pictures the simulated
// PC kept, in order.
void expectvideomemory(const movie &m, int scale)
{
    const defaultdac dac;
    std::vector<rgbframe> distinct;
    // Only neighbours are compared, so a picture that returns later counts again, just as it does
    // in a sequence of changes.
    for (const rgbframe &f : m.frames)
        if (distinct.empty() || distinct.back() != f)
            distinct.push_back(f);
    const auto &shown = sim_frames();
    ASSERT_GE(shown.size(), distinct.size());
    // The simulator may have kept pictures from before the first recorded frame, so the two lists
    // are lined up at their ends. With 30 kept and 25 distinct, comparison starts at picture 5.
    const std::size_t first = shown.size() - distinct.size();
    for (std::size_t i = 0; i < distinct.size(); i++)
        EXPECT_EQ(diffs(distinct[i], shownas(shown[first + i].data(), dac.c, scale)), 0) << "picture " << i;
}

TEST_F(trailrec, fintrailframesarevideomemory)
{
    const programtype watched = {"fintrail", watchedfintrail, nopictures, fintrailreads};
    // Moves of every kind, which read the pointer different numbers of
    // times: across only, none, up only, across and up. Always away from
    // the chain, which starts down and to the right of the pointer, so that
    // the first fin stays next to the pointer.
    std::vector<pathpoint> path = {{260, 180, 0}};
    for (int k = 1; k < 28; k++) {
        pathpoint p = path.back();
        p.x = static_cast<int16_t>(p.x - (k % 4 == 1 ? 12 : k % 4 == 0 ? 8 : 0));
        p.y = static_cast<int16_t>(p.y - (k % 4 == 3 ? 12 : k % 4 == 0 ? 8 : 0));
        path.push_back(p);
    }
    recording rec;
    rec.prog = &watched;
    rec.path = path;
    rec.frames = 32; // the last sample holds for four frames
    rec.scale = 2;
    long made = 0;
    std::string err;
    ASSERT_TRUE(record(rec, file("fin.gif").c_str(), &made, &err)) << err;
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
    EXPECT_EQ(sim_liveblocks(), 0);
    movie m;
    ASSERT_TRUE(readmovie(file("fin.gif"), &m));
    ASSERT_EQ(m.frames.size(), 32u);
    expectvideomemory(m, 2);
    // Each frame shows the chain of its own sample: the first fin's colour
    // lies next to it.
    const defaultdac dac;
    const uint8_t *fin = dac.c[32];
    for (std::size_t k = 0; k < m.frames.size(); k++) {
        const pathpoint p = path[std::min(k, path.size() - 1)];
        double best = 1e9;
        for (int y = 0; y < m.height; y++)
            for (int x = 0; x < m.width; x++) {
                const uint8_t *c = &m.frames[k][(static_cast<std::size_t>(y) * m.width + x) * 3];
                if (c[0] == widen6(fin[0]) && c[1] == widen6(fin[1]) && c[2] == widen6(fin[2]))
                    best = std::min(best, std::hypot(x / 2.0 - p.x, y / 2.4 - p.y));
            }
        EXPECT_LT(best, 6) << "frame " << k;
    }
}

int watchedbeadtrail()
{
    sim_capture(true);
    return beadtrailmain();
}

TEST_F(trailrec, beadtrailframesarevideomemory)
{
    const programtype watched = {"beadtrail", watchedbeadtrail, nopictures, beadtrailreads};
    recording rec;
    rec.prog = &watched;
    ASSERT_TRUE(shapepath("circle", 20, &rec.path));
    rec.cyclic = true;
    rec.frames = 25;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(PICDIR), 0); // where its pictures are
    long made = 0;
    std::string err;
    const bool ok = record(rec, file("bead.gif").c_str(), &made, &err);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_TRUE(ok) << err;
    EXPECT_EQ(sim_modes(), (std::vector<uint8_t>{GRAPHICSMODE, 3}));
    EXPECT_EQ(sim_liveblocks(), 0);
    movie m;
    ASSERT_TRUE(readmovie(file("bead.gif"), &m));
    ASSERT_EQ(m.frames.size(), 25u);
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, 240);
    expectvideomemory(m, 1);
    // The path goes round: every frame differs from the one before.
    for (std::size_t k = 1; k < m.frames.size(); k++)
        EXPECT_GT(diffs(m.frames[k - 1], m.frames[k]), 0) << "frame " << k;
}

// The pictures are found as beadtrail finds them: the current folder first,
// then beside the executable.
TEST_F(trailrec, beadtrailfindsitspictures)
{
    EXPECT_EQ(tool(TRAILREC " beadtrail --frames 3 -o b.gif"), 0) << err;
    movie m;
    ASSERT_TRUE(readmovie(file("b.gif"), &m));
    EXPECT_EQ(m.frames.size(), 3u);
    // What beadtrail says about its pictures is said once, though a shape
    // runs it twice (to settle, then to record).
    spill("bead.pic", {4});
    EXPECT_EQ(tool(TRAILREC " beadtrail --frames 3 -o c.gif"), 1);
    EXPECT_EQ(err, "beadtrail: cannot load \"bead.pic\": the file is shorter than its 2-byte header\n"
                   "trailrec: beadtrail ended by itself after 0 frames\n");
    EXPECT_FALSE(exists("c.gif"));
    spill("bead.pic", {4, 4, 1});
    EXPECT_EQ(tool(TRAILREC " beadtrail --frames 3 -o c.gif"), 0);
    EXPECT_EQ(err.find("beadtrail: warning: \"bead.pic\" lacks 15 of its 18 bytes; their pixels are colour 0\n"
                       "trailrec: wrote c.gif: 3 frames"),
              0u)
        << err;
}

// A looping path starts its recording where the chain has settled: the
// frame after the last leads back to the first (exactly for fintrail,
// whose short chain settles; closely for beadtrail, whose long chain
// keeps turning a little), instead of jumping back to the starting chain.
TEST_F(trailrec, shapesloopsmoothly)
{
    const struct {
        const char *prog;
        const char *shape;
        bool exact;
    } cases[] = {
        {"fintrail", "circle", true},
        {"fintrail", "figure8", true},
        {"beadtrail", "circle", false},
        {"beadtrail", "figure8", false},
    };
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(PICDIR), 0); // where beadtrail's pictures are
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.prog) + " " + c.shape);
        // Indexed by settle: seam[0] without settling and seam[1] with it.
        long seam[2] = {};
        for (const bool settle : {false, true}) {
            recording rec;
            rec.prog = findprogram(c.prog);
            ASSERT_TRUE(shapepath(c.shape, 64, &rec.path));
            rec.cyclic = true;
            rec.settle = settle;
            // The path has 64 samples, so frame 64 has the pointer back at sample 0. Frames 0 and
            // 64 then differ only by what the chain still carries from its start.
            rec.frames = 65; // one loop and the frame that follows it
            long made = 0;
            std::string err;
            ASSERT_TRUE(record(rec, file("loop.gif").c_str(), &made, &err)) << err;
            movie m;
            ASSERT_TRUE(readmovie(file("loop.gif"), &m));
            ASSERT_EQ(m.frames.size(), 65u);
            seam[settle] = diffs(m.frames[0], m.frames[64]);
        }
        // Shows that the jump is there without settling. If it were small anyway, the comparison
        // below would prove nothing.
        EXPECT_GT(seam[0], 2000);
        // For the long chain an eighth is the limit: if the unsettled seam had 4000 pixels, the
        // settled one could have at most 499.
        if (c.exact)
            EXPECT_EQ(seam[1], 0);
        else
            EXPECT_LT(seam[1] * 8, seam[0]) << seam[1] << " of " << seam[0];
    }
    ASSERT_EQ(chdir(here), 0);
}

TEST_F(trailrec, aclickendsearly)
{
    const programtype dotprog = {"dots", dots, nopictures, threereads};
    recording rec;
    rec.prog = &dotprog;
    rec.path = zigzag(10);
    // The click is in sample 6 and the first two samples are skipped, so samples 2 to 5 are
    // recorded: 4 frames of the 10 asked for. That still counts as success, and made tells the
    // real number.
    rec.path[6].buttons = 2;
    rec.frames = 10;
    rec.skip = 2;
    long made = 0;
    std::string err;
    ASSERT_TRUE(record(rec, file("a.gif").c_str(), &made, &err)) << err;
    EXPECT_EQ(made, 4);
    movie m;
    ASSERT_TRUE(readmovie(file("a.gif"), &m));
    EXPECT_EQ(m.frames.size(), 4u);

    // Now the recording would start at the very sample that clicks, which leaves no frame at all.
    // That is an error, and no file may appear.
    rec.skip = 6;
    EXPECT_FALSE(record(rec, file("b.gif").c_str(), &made, &err));
    EXPECT_NE(err.find("clicks before"), std::string::npos) << err;
    EXPECT_FALSE(exists("b.gif"));
}

TEST_F(trailrec, aprogramthatquitsleavesnofile)
{
    const programtype quitter = {"quits", quits, nopictures, threereads};
    recording rec;
    rec.prog = &quitter;
    rec.path = zigzag(3);
    rec.frames = 3;
    long made = 0;
    std::string err;
    EXPECT_FALSE(record(rec, file("q.gif").c_str(), &made, &err));
    EXPECT_NE(err.find("ended by itself"), std::string::npos) << err;
    // The scratch folder must be quite empty, which also rules out a partly written file under
    // another name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
}

TEST(paths, shapesstayonthescreen)
{
    for (const char *name : {"circle", "figure8"}) {
        std::vector<pathpoint> path;
        ASSERT_TRUE(shapepath(name, 50, &path));
        ASSERT_EQ(path.size(), 50u);
        for (const pathpoint &p : path) {
            EXPECT_TRUE(p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 200) << name;
            EXPECT_EQ(p.buttons, 0);
        }
        // Sample 12 is about a quarter of the way round 50, so equal points would mean a path that
        // stands still. x + y * 320 gives each screen point its own number, as x is below 320.
        EXPECT_NE(path[0].x + path[0].y * 320, path[12].x + path[12].y * 320) << name;
    }
    std::vector<pathpoint> path;
    // An unknown name is simply refused here; the command line then takes it for the name of a
    // path file.
    EXPECT_FALSE(shapepath("square", 10, &path));
}

TEST_F(trailrec, pathfiles)
{
    std::string many;
    for (long k = 0; k <= MAXFRAMES; k++)
        many += "1 2\n";
    // The long lines would catch a reader with a fixed buffer. "# " and 253 letters make 255
    // characters, so with a buffer of 256 the rest of that comment, 77 88, would pass for a sample
    // of its own.
    const struct {
        // A std::string, because some texts contain zero bytes. In the one built with length 7 the
        // zero follows "1 2"; a reader that stopped there would accept the line, which has to be
        // refused.
        std::string text;
        std::vector<pathpoint> path; // empty: refused
        // A part of the message, mostly the number of the bad line between colons. It is looked at
        // only for refused texts.
        const char *says;
    } cases[] = {
        {"10 20\n319 199 1\n", {{10, 20, 0}, {319, 199, 1}}, ""},
        {"# a comment\n\n  5 6 # there\r\n0 0 0\n", {{5, 6, 0}, {0, 0, 0}}, ""},
        {"7 8", {{7, 8, 0}}, ""},
        // Long lines are read whole.
        {"# " + std::string(253, 'x') + " 77 88\n5 6\n", {{5, 6, 0}}, ""},
        {"#" + std::string(300, 'c') + "\n5 6\n", {{5, 6, 0}}, ""},
        {std::string(253, ' ') + "5 6\n" + std::string(1000, '\t') + "7 8 1" + std::string(1000, ' ') + "\n",
         {{5, 6, 0}, {7, 8, 1}},
         ""},
        {"5 6\n1 2 " + std::string(100, '0') + "\n", {}, ":2:"},
        {"5 6\n" + std::string(1000, '\0') + "\n", {}, ":2:"},
        {std::string("1 2\0 3\n", 7), {}, ":1:"},
        {many, {}, ":100001: more than 100000 samples"},
        {"1 2\n320 0\n", {}, ":2:"},
        {"1 2\n3\n", {}, ":2:"},
        {"1 -1\n", {}, ":1:"},
        {"1 2 3 4\n", {}, ":1:"},
        {"1 2 x\n", {}, ":1:"},
        {"1 2 70000\n", {}, ":1:"},
        {"# nothing\n\n", {}, "no samples"},
    };
    for (const auto &c : cases) {
        const std::string t = c.text;
        spill("p.txt", std::vector<uint8_t>(t.begin(), t.end()));
        std::vector<pathpoint> path;
        std::string err;
        const bool ok = readpath(file("p.txt").c_str(), &path, &err);
        // The text is cut to 80 characters for the failure message, as the longest one is about
        // 400000 bytes.
        EXPECT_EQ(ok, !c.path.empty()) << c.text.substr(0, 80);
        if (ok) {
            ASSERT_EQ(path.size(), c.path.size()) << c.text.substr(0, 80);
            for (std::size_t i = 0; i < path.size(); i++)
                EXPECT_TRUE(path[i].x == c.path[i].x && path[i].y == c.path[i].y &&
                            path[i].buttons == c.path[i].buttons)
                    << c.text.substr(0, 80);
        } else {
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        }
    }
    std::vector<pathpoint> path;
    std::string err;
    EXPECT_FALSE(readpath(file("missing.txt").c_str(), &path, &err));
}

// Joined points move at most step pixels a frame, evenly, and reach each
// point; a click is its point's own, and ends the path.
TEST(paths, joined)
{
    const struct {
        std::vector<pathpoint> points;
        int step;
        std::vector<pathpoint> want;
    } cases[] = {
        {{{0, 0, 0}, {10, 0, 0}}, 4, {{0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {10, 0, 0}}},
        {{{0, 0, 0}, {10, 0, 0}}, 0, {{0, 0, 0}, {10, 0, 0}}},
        {{{0, 0, 0}, {8, 0, 0}}, 4, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}},
        {{{5, 5, 0}, {5, 5, 0}, {9, 2, 0}}, 5, {{5, 5, 0}, {5, 5, 0}, {9, 2, 0}}},
        {{{0, 9, 0}, {3, 0, 2}, {300, 100, 0}}, 3, {{0, 9, 0}, {1, 7, 0}, {2, 4, 0}, {2, 2, 0}, {3, 0, 2}}},
        {{{7, 7, 1}, {100, 7, 0}}, 4, {{7, 7, 1}}},
    };
    for (const auto &c : cases) {
        std::vector<pathpoint> path;
        std::string err;
        ASSERT_TRUE(joinpath(c.points, c.step, &path, &err)) << err;
        ASSERT_EQ(path.size(), c.want.size()) << c.step;
        for (std::size_t i = 0; i < path.size(); i++)
            EXPECT_TRUE(path[i].x == c.want[i].x && path[i].y == c.want[i].y && path[i].buttons == c.want[i].buttons)
                << "sample " << i << ": " << path[i].x << " " << path[i].y << " " << path[i].buttons;
    }
    std::srand(25);
    std::vector<pathpoint> points;
    for (int i = 0; i < 200; i++)
        points.push_back({static_cast<int16_t>(std::rand() % 320), static_cast<int16_t>(std::rand() % 200), 0});
    for (int step : {1, 3, 4, 17}) {
        std::vector<pathpoint> path;
        std::string err;
        ASSERT_TRUE(joinpath(points, step, &path, &err)) << err;
        std::size_t next = 1;
        for (std::size_t i = 1; i < path.size(); i++) {
            // Each end rounds by at most half a pixel on each axis.
            EXPECT_LE(std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y), step + std::sqrt(2.0)) << i;
            next += path[i].x == points[next].x && path[i].y == points[next].y;
        }
        EXPECT_EQ(next, points.size()) << "every point reached, step " << step;
    }
    // Corner to corner a pixel a frame, again and again, is too long.
    std::vector<pathpoint> far;
    for (int i = 0; i < 400; i++)
        far.push_back({static_cast<int16_t>(i % 2 ? 319 : 0), static_cast<int16_t>(i % 2 ? 199 : 0), 0});
    std::vector<pathpoint> path;
    std::string err;
    EXPECT_FALSE(joinpath(far, 1, &path, &err));
    EXPECT_NE(err.find("more than 100000 frames"), std::string::npos) << err;
}

TEST_F(trailrec, commandline)
{
    for (const char *help : {" --help", " -h"}) {
        EXPECT_EQ(tool(std::string(TRAILREC) + help), 0) << help;
        EXPECT_NE(out.find("usage: trailrec"), std::string::npos);
    }
    const char *bad[] = {
        "",
        "pacman -o x.gif",
        "fintrail",
        "fintrail -o",
        "fintrail --frames 0 -o x.gif",
        "fintrail --scale 9 -o x.gif",
        "fintrail --frames 5x -o x.gif",
        "fintrail --loud 1 -o x.gif",
        "fintrail -x",
    };
    for (const char *args : bad) {
        EXPECT_EQ(tool(std::string(TRAILREC " ") + args), 2) << args;
        EXPECT_NE(err.find("usage:"), std::string::npos) << args;
    }
    EXPECT_EQ(tool(TRAILREC " fintrail -x"), 2);
    EXPECT_EQ(err.find("trailrec: unknown option '-x'\n"), 0u) << err;
    EXPECT_EQ(tool(TRAILREC " --version"), 0);
    EXPECT_EQ(out.find("trailrec "), 0u) << out;
    // Endless input stops at the first line that is no sample.
    EXPECT_EQ(tool(TRAILREC " fintrail --path /dev/zero -o x.gif"), 1);
    EXPECT_EQ(err, "trailrec: /dev/zero:1: expected \"x y [buttons]\" with x 0..319, y 0..199\n");
    EXPECT_EQ(tool(TRAILREC " fintrail --path circel -o x.gif"), 1);
    EXPECT_EQ(err, "trailrec: circel: No such file or directory (the built-in paths are circle and figure8)\n");
    spill("bad.txt", {'1', ' ', '2', ' ', 'x', '\n'});
    EXPECT_EQ(tool(TRAILREC " fintrail --path bad.txt -o x.gif"), 1);
    EXPECT_NE(err.find("bad.txt:1:"), std::string::npos) << err;
    EXPECT_EQ(tool(TRAILREC " fintrail --path missing.txt -o x.gif"), 1);
    EXPECT_EQ(tool(TRAILREC " fintrail --path / -o x.gif"), 1);
    EXPECT_EQ(err, "trailrec: /: Is a directory\n");
    EXPECT_EQ(tool(TRAILREC " fintrail --frames 3 -o nodir/x.gif"), 1);
    EXPECT_FALSE(exists("x.gif"));

    // 5 5 to 9 9 is joined by one move between: three frames before the click.
    spill("p.txt", {'5', ' ', '5', '\n', '9', ' ', '9', '\n', '9', ' ', '9', ' ', '1', '\n'});
    EXPECT_EQ(tool(TRAILREC " fintrail --path p.txt --frames 5 -o p.gif"), 0) << err;
    EXPECT_NE(err.find("clicks after 3 of 5"), std::string::npos) << err;
    // Without --frames, a file's frames are those before the click.
    EXPECT_EQ(tool("(" TRAILREC " fintrail --path p.txt -o - >p.gif)"), 0) << err;
    EXPECT_EQ(err, "trailrec: wrote standard output: 3 frames of 320x240\n");
    movie p;
    ASSERT_TRUE(readmovie(file("p.gif"), &p));
    EXPECT_EQ(p.frames.size(), 3u);
    EXPECT_EQ(tool(TRAILREC " fintrail --path p.txt --step 0 -o p.gif"), 0) << err;
    movie points;
    ASSERT_TRUE(readmovie(file("p.gif"), &points));
    EXPECT_EQ(points.frames.size(), 2u);
    EXPECT_EQ(tool(TRAILREC " fintrail --path p.txt --step 321 -o p.gif"), 2);
    // Three points across the screen make a recording of smooth moves.
    spill("moves.txt", {'2', '0', ' ',  '2', '0', '\n', '3', '0', '0', ' ', '1',
                        '8', '0', '\n', '1', '6', '0',  ' ', '1', '0', '0', '\n'});
    EXPECT_EQ(tool(TRAILREC " fintrail --path moves.txt -o mine.gif"), 0) << err;
    movie three;
    ASSERT_TRUE(readmovie(file("mine.gif"), &three));
    EXPECT_GE(three.frames.size(), 50u);
    EXPECT_EQ(err, "trailrec: wrote mine.gif: " + std::to_string(three.frames.size()) + " frames of 320x240, " +
                       std::to_string(std::filesystem::file_size(file("mine.gif"))) + " bytes\n");
    EXPECT_EQ(tool(TRAILREC " fintrail --path figure8 --frames 6 --scale 3 --delay 9 -o f.gif"), 0) << err;
    movie m;
    ASSERT_TRUE(readmovie(file("f.gif"), &m));
    EXPECT_EQ(m.frames.size(), 6u);
    EXPECT_EQ(m.width, 960);
    EXPECT_EQ(m.delays.back(), 9);
}

} // namespace
