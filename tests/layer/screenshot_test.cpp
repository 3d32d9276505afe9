/*
 * Writes 8-bit palette pictures to real files and reads them back through libpng, which serves as
 * an independent judge of the encoder. Seeded random bytes give the pixels and palettes, palpng or
 * saveshot stores them, and readpng returns the raw indices for comparison. The later tests check
 * which folder and number a picture or recording gets, and what remains after a failure. They
 * depend on process-wide state, namely environment variables, current folder, file size limit and
 * errno, so the shot fixture saves and restores the variables and the order of calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "palpng.h"
#include "screenshot.h"
#include "tempdirtest.h"
#include "vgapalette.h"

namespace fs = std::filesystem;

namespace {

// The fields count only when ok is true: a file that breaks off half way can leave the size and
// part of the pixels filled in. There is one byte per pixel, row after row with no padding.
struct pngimage {
    bool ok = false;
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    std::vector<png_color> pal;
    std::vector<uint8_t> pixels;
};

// Reads a PNG back as it is stored: the indices, not the colours.
pngimage readpng(const std::string &path)
{
    pngimage img;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value. The block is then
    // skipped, ok stays false, and the clean-up below runs on both ways out.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_get_IHDR(png, info, &img.w, &img.h, &img.depth, &img.type, nullptr, nullptr, nullptr);
        png_colorp pal;
        int n = 0;
        // The palette belongs to libpng and goes away with the info struct, so it is copied.
        // Without a PLTE chunk the vector stays empty.
        if (png_get_PLTE(png, info, &pal, &n))
            img.pal.assign(pal, pal + n);
        // No transformation is requested, so a row of an 8-bit palette picture is exactly w bytes,
        // which is the room each row gets here. The cast makes the product a size_t before it can
        // overflow 32 bits.
        img.pixels.resize(static_cast<std::size_t>(img.w) * img.h);
        for (png_uint_32 y = 0; y < img.h; y++)
            png_read_row(png, img.pixels.data() + y * img.w, nullptr);
        // Reads on to the end chunk, so a file cut off after its last row still counts as
        // unreadable.
        png_read_end(png, nullptr);
        img.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return img;
}

// The bounds are inclusive, so most is the largest value that can occur: ncolours - 1 keeps
// indices inside the palette and 63 keeps DAC values to 6 bits. The distribution works on int
// because the standard does not allow it on uint8_t.
std::vector<uint8_t> randombytes(std::size_t n, unsigned seed, int most = 255)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, most);
    std::vector<uint8_t> v(n);
    for (uint8_t &b : v)
        b = static_cast<uint8_t>(d(rng));
    return v;
}

TEST(palpng, indicesandpalettecomebackasgiven)
{
    // A PNG row is stored with a filter byte in front, and a stored deflate block holds at most
    // 65535 bytes. So 256x255 gives 257 * 255 = 65535, 65535x1 gives 65536, and 300x300 gives 301
    // * 300 = 90300, which needs two blocks.
    struct {
        int w, h, ncolours;
    } cases[] = {{320, 200, 256},
                 {1, 1, 1},
                 {7, 3, 16},
                 {255, 2, 2},
                 // Image data of exactly one stored block, one byte more, and several.
                 {256, 255, 256},
                 {65535, 1, 3},
                 {300, 300, 200}};
    for (const auto &c : cases) {
        const auto pixels = randombytes(static_cast<std::size_t>(c.w) * c.h, 1, c.ncolours - 1);
        const auto rgb = randombytes(3 * static_cast<std::size_t>(c.ncolours), 2);
        const std::string path = testing::TempDir() + "palpng.png";
        std::FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(palpng(f, pixels.data(), c.w, c.h, reinterpret_cast<const uint8_t(*)[3]>(rgb.data()), c.ncolours));
        std::fclose(f);
        const pngimage img = readpng(path);
        ASSERT_TRUE(img.ok) << c.w << "x" << c.h;
        EXPECT_EQ(img.w, static_cast<png_uint_32>(c.w));
        EXPECT_EQ(img.h, static_cast<png_uint_32>(c.h));
        EXPECT_EQ(img.depth, 8);
        EXPECT_EQ(img.type, PNG_COLOR_TYPE_PALETTE);
        // Must stop the test on a mismatch, as the loop below indexes the palette by ncolours. It
        // also shows that a small palette is stored at its own size and not filled up to 256.
        ASSERT_EQ(img.pal.size(), static_cast<std::size_t>(c.ncolours));
        for (int i = 0; i < c.ncolours; i++) {
            EXPECT_EQ(img.pal[i].red, rgb[3 * i]);
            EXPECT_EQ(img.pal[i].green, rgb[3 * i + 1]);
            EXPECT_EQ(img.pal[i].blue, rgb[3 * i + 2]);
        }
        EXPECT_EQ(img.pixels, pixels);
        std::remove(path.c_str());
    }
}

TEST(palpng, refusesbadsizesandfailedwrites)
{
    const uint8_t pixel = 0, pal[1][3] = {{1, 2, 3}};
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Each case spoils one argument: zero width, negative height, no colours, and one colour more
    // than a byte can index. Clearing errno first proves that EINVAL comes from this call.
    for (const auto &c : {std::array<int, 3>{0, 1, 1}, {1, -1, 1}, {1, 1, 0}, {1, 1, 257}}) {
        errno = 0;
        EXPECT_FALSE(palpng(f, &pixel, c[0], c[1], pal, c[2]));
        EXPECT_EQ(errno, EINVAL);
    }
    std::fclose(f);
    // This device opens normally but fails each write with ENOSPC. The failure has to show in
    // palpng's own result, since the result of fclose is not looked at.
    std::FILE *full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    std::vector<uint8_t> big(64000);
    EXPECT_FALSE(palpng(full, big.data(), 320, 200, pal, 1));
    std::fclose(full);
}

// Gives each test a known environment, a random 320x200 picture and a random palette. The
// variables that steer the choice of folder are cleared first, so the user's own settings cannot
// change a result.
class shot : public tempdirtest {
protected:
    void SetUp() override
    {
        tempdirtest::SetUp();
        for (const char *v : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
            const char *now = std::getenv(v);
            // Unset and empty are different states, hence the flag. The value is copied into a
            // string because the pointer from getenv may not survive the setenv and unsetenv calls
            // that follow.
            saved.push_back({v, now ? now : "", now != nullptr});
            unsetenv(v);
        }
        // Comes after the loop, so that the value saved for HOME is the outer one and not this
        // one.
        setenv("HOME", (tmp / "home").c_str(), 1);
        pixels = randombytes(64000, 3);
        // 768 is 256 entries of three components, the exact size of dac that the memcpy relies on.
        const auto d = randombytes(768, 4, 63);
        std::memcpy(dac, d.data(), sizeof dac);
    }

    void TearDown() override
    {
        for (const auto &s : saved)
            s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
        tempdirtest::TearDown();
    }

    // The known content lets a test see later whether the file was overwritten.
    void touch(const fs::path &p)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }

    struct envvar {
        const char *name;
        std::string value;
        bool set;
    };
    std::vector<envvar> saved;
    std::vector<uint8_t> pixels;
    uint8_t dac[256][3];
};

TEST_F(shot, thepictureanditsdacasapalettepng)
{
    std::string path;
    ASSERT_TRUE(saveshot("", "prog", pixels.data(), dac, &path));
    EXPECT_EQ(path, "prog-0001.png");
    const pngimage img = readpng(path);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.w, 320u);
    EXPECT_EQ(img.h, 200u);
    EXPECT_EQ(img.type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(img.depth, 8);
    EXPECT_EQ(img.pixels, pixels);
    ASSERT_EQ(img.pal.size(), 256u);
    for (int i = 0; i < 256; i++) {
        // The expected value goes through widen6 as well, so this checks that each component lands
        // in its place, not the widening itself.
        EXPECT_EQ(img.pal[i].red, widen6(dac[i][0]));
        EXPECT_EQ(img.pal[i].green, widen6(dac[i][1]));
        EXPECT_EQ(img.pal[i].blue, widen6(dac[i][2]));
    }
}

TEST_F(shot, numberafterthehighestofitsownname)
{
    // Four digits are the least width, not a limit: 9999 is followed by 10000 and 99999 by 100000.
    struct {
        std::vector<const char *> there;
        const char *next;
    } cases[] = {
        {{}, "prog-0001.png"},
        {{"prog-0001.png", "prog-0002.png"}, "prog-0003.png"},
        {{"prog-0007.png", "prog-0003.png"}, "prog-0008.png"}, // not into a gap
        {{"prog-0099.png", "prog-99999.png", "prog-123.png", "prog-0500.txt", "other-0700.png", "prog-0600.png.bak",
          "prog-x0800.png"},
         "prog-100000.png"},
        {{"prog-9999.png"}, "prog-10000.png"},
    };
    int run = 0;
    for (const auto &c : cases) {
        // A fresh folder for each case, as files left by an earlier one would raise the number.
        const fs::path dir = tmp / ("d" + std::to_string(run++));
        fs::create_directory(dir);
        for (const char *name : c.there)
            touch(dir / name);
        std::string path;
        ASSERT_TRUE(saveshot(dir.string(), "prog", pixels.data(), dac, &path));
        EXPECT_EQ(path, (dir / c.next).string());
        for (const char *name : c.there) {
            std::ifstream in(dir / name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x") << name;
        }
    }
}

TEST_F(shot, afailedwriteleavesnofile)
{
    std::string path;
    errno = 0;
    EXPECT_FALSE(saveshot((tmp / "nowhere").string(), "prog", pixels.data(), dac, &path));
    EXPECT_EQ(errno, ENOENT);

    // A file size limit stops the write half way.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. The palette
    // alone takes 768 bytes, so 500 are reached before the picture is complete.
    small.rlim_cur = 500;
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG instead.
    const auto oldsig = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    const bool saved = saveshot("", "prog", pixels.data(), dac, &path);
    // Taken at once, because the two restoring calls may change errno. The checks wait until the
    // limit is back, as it would also apply to test output going to a file.
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldsig);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EFBIG);
    // Covers both failures: no partial picture is left, and the missing folder of the first call
    // was not created.
    EXPECT_TRUE(fs::is_empty(tmp)) << path;
}

TEST_F(shot, folderstriedinorder)
{
    const std::string home = (tmp / "home").string();
    // The empty string stands for the current folder and comes first. A folder that would appear
    // twice is listed once, at its earlier place, so "$HOME/" moves home ahead of Pictures. The
    // folders need not exist to be listed.
    struct {
        const char *env;       // XDG_PICTURES_DIR, or null
        const char *config;    // user-dirs.dirs in XDG_CONFIG_HOME, or null
        const char *configdir; // XDG_CONFIG_HOME below tmp, or null for ~/.config
        std::vector<std::string> dirs;
    } cases[] = {
        {nullptr, nullptr, nullptr, {"", home + "/Pictures", home}},
        {"/srv/pics", nullptr, nullptr, {"", "/srv/pics", home + "/Pictures", home}},
        {nullptr,
         "# written by hand\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr,
         {"", home + "/Bilder", home + "/Pictures", home}},
        {nullptr, "XDG_PICTURES_DIR=\"/data/photos/\"\n", "cfg", {"", "/data/photos", home + "/Pictures", home}},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/\"\n", nullptr, {"", home, home + "/Pictures"}},   // disabled: home
        {nullptr, "XDG_PICTURES_DIR=\"relative\"\n", nullptr, {"", home + "/Pictures", home}}, // not a folder name
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr, {"", home + "/Pictures", home}},
    };
    for (const auto &c : cases) {
        // Both variables are set or unset in each case, and the home folder is removed, so that no
        // setting carries over from the case before.
        c.env ? setenv("XDG_PICTURES_DIR", c.env, 1) : unsetenv("XDG_PICTURES_DIR");
        const fs::path config = c.configdir ? tmp / c.configdir : tmp / "home/.config";
        c.configdir ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(tmp / "home");
        if (c.config) {
            fs::create_directories(config);
            std::ofstream(config / "user-dirs.dirs") << c.config;
        }
        EXPECT_EQ(shotdirs(), c.dirs) << (c.config ? c.config : c.env ? c.env : "nothing set");
        if (c.configdir)
            fs::remove_all(config);
    }
}

TEST_F(shot, thepicturesfolderwhenthecurrentoneisgone)
{
    const fs::path pics = tmp / "pics";
    fs::create_directories(pics);
    setenv("XDG_PICTURES_DIR", pics.c_str(), 1);
    fs::create_directory(tmp / "cwd");
    fs::current_path(tmp / "cwd");
    // The process stays in a folder that no longer has a name. Creating a file there fails with
    // ENOENT, which sends takeshot on to the next place.
    fs::remove(tmp / "cwd");
    std::string path, err;
    ASSERT_TRUE(takeshot("prog", pixels.data(), dac, &path, &err)) << err;
    EXPECT_EQ(path, (pics / "prog-0001.png").string());
    EXPECT_EQ(readpng(path).pixels, pixels);

    // Nowhere to write: both the first and the last place are named.
    setenv("XDG_PICTURES_DIR", "/nonexistent/pics", 1);
    setenv("HOME", "/nonexistent/home", 1);
    EXPECT_FALSE(takeshot("prog", pixels.data(), dac, &path, &err));
    EXPECT_EQ(err, "cannot save the picture in the current folder (No such file or directory) nor in "
                   "/nonexistent/home (No such file or directory)");
}

} // namespace

// Started in the home folder, as from the desktop's menu, pictures and
// recordings go to the pictures folder; a recording is numbered on its own.
TEST_F(shot, athomethepicturesfolder)
{
    const fs::path pics = tmp / "pics";
    fs::create_directories(pics);
    setenv("XDG_PICTURES_DIR", pics.c_str(), 1);
    // Moves HOME from tmp/home up to tmp itself, which makes the current folder the home folder.
    setenv("HOME", tmp.c_str(), 1);
    std::string path, err;
    ASSERT_TRUE(takeshot("prog", pixels.data(), dac, &path, &err)) << err;
    EXPECT_EQ(path, (pics / "prog-0001.png").string());
    std::ofstream(pics / "prog-0007.gif") << "x";
    std::FILE *fp = openrecording("prog", &path, &err);
    ASSERT_NE(fp, nullptr) << err;
    std::fclose(fp);
    // The GIF numbered 7 decides the number; the picture prog-0001.png beside it does not count.
    EXPECT_EQ(path, (pics / "prog-0008.gif").string());
    // Elsewhere, the current folder first.
    fs::create_directory(tmp / "work");
    fs::current_path(tmp / "work");
    fp = openrecording("prog", &path, &err);
    ASSERT_NE(fp, nullptr) << err;
    std::fclose(fp);
    // Numbering belongs to the folder: it starts at 1 here although the pictures folder has
    // reached 8.
    EXPECT_EQ(path, "prog-0001.gif");
    // Nowhere to make one: where it was tried, and why not.
    setenv("XDG_PICTURES_DIR", "/nonexistent/pics", 1);
    setenv("HOME", "/nonexistent/home", 1);
    fs::current_path(tmp);
    // The recording made above is still in this folder, and fs::remove takes only an empty one. So
    // it is made anew before it is entered and removed.
    fs::remove_all(tmp / "work");
    fs::create_directory(tmp / "work");
    fs::current_path(tmp / "work");
    fs::remove(tmp / "work");
    EXPECT_EQ(openrecording("prog", &path, &err), nullptr);
    EXPECT_EQ(err, "cannot start a recording in the current folder (No such file or directory) nor in "
                   "/nonexistent/home (No such file or directory)");
}
