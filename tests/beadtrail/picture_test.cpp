/*
 * Tests loading a picture file into one DOS memory block, through real files in the temporary
 * directory and the simulated allocator. Each test calls sim_boot first, because the block and
 * request counts are compared as absolute numbers. Open descriptors are counted before and after a
 * load, so a file left open shows up on success and on failure alike.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "picture.h"
#include "platform.h"
#include "simpc.h"

namespace {

using bytes = std::vector<uint8_t>;

std::string writefile(const char *name, const bytes &content)
{
    const std::string path = ::testing::TempDir() + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    // An empty vector may have a null data pointer, so nothing is written; the file still exists
    // with length 0.
    if (!content.empty())
        std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
}

// The count includes the entries . and .. and the descriptor opendir itself uses. They are there
// on each call, so only the comparison of two counts means anything.
int openfds()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    while (readdir(d))
        n++;
    closedir(d);
    return n;
}

bytes counting(std::size_t n, int start)
{
    bytes b(n);
    for (std::size_t i = 0; i < n; i++)
        b[i] = static_cast<uint8_t>(start + i * 7);
    return b;
}

bytes cat(bytes a, const bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct loadcase {
    const char *name;
    bytes file;
    bool loads;
    bytes picture; // the whole block, 2 + width*height bytes
};

class loader : public ::testing::TestWithParam<loadcase> {};

TEST_P(loader, givesexactblock)
{
    const loadcase &c = GetParam();
    sim_boot();
    const std::string path = writefile(c.name, c.file);
    const int fds = openfds();
    Picture *pic = loadptrpic(path.c_str());
    EXPECT_EQ(openfds(), fds);
    if (!c.loads) {
        EXPECT_EQ(pic, nullptr);
        EXPECT_EQ(sim_liveblocks(), 0);
        return;
    }
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(sim_liveblocks(), 1);
    // This must hold before the next line, which reads as many bytes as the expected block has.
    ASSERT_EQ(2u + pic[0] * pic[1], c.picture.size());
    EXPECT_EQ(bytes(pic, pic + c.picture.size()), c.picture);
    dos_free(pic);
    EXPECT_EQ(sim_liveblocks(), 0);
}

const bytes pix12 = counting(12, 3);
const bytes big = counting(255 * 255, 1);

// Only a file too short for both header bytes is refused. Missing pixels become 0: with 5 of 12
// present, 7 zeros follow. Bytes beyond width * height are ignored, and a width or height of 0
// gives a block of just the header.
INSTANTIATE_TEST_SUITE_P(
    files, loader,
    ::testing::Values(loadcase{"exact", cat({4, 3}, pix12), true, cat({4, 3}, pix12)},
                      loadcase{"trailing", cat(cat({4, 3}, pix12), {9, 9, 9}), true, cat({4, 3}, pix12)},
                      loadcase{"shortpixels", cat({4, 3}, bytes(pix12.begin(), pix12.begin() + 5)), true,
                               cat(cat({4, 3}, bytes(pix12.begin(), pix12.begin() + 5)), bytes(7, 0))},
                      loadcase{"headeronly", {4, 3}, true, cat({4, 3}, bytes(12, 0))},
                      loadcase{"width0", {0, 5, 1, 2, 3}, true, {0, 5}},
                      loadcase{"height0", {6, 0, 1, 2, 3}, true, {6, 0}},
                      loadcase{"largest", cat({255, 255}, big), true, cat({255, 255}, big)},
                      loadcase{"oneheaderbyte", {4}, false, {}}, loadcase{"empty", {}, false, {}}),
    [](const ::testing::TestParamInfo<loadcase> &i) { return std::string(i.param.name); });

TEST(loader, missingfilegivesnullandleavesnothingopen)
{
    sim_boot();
    const int fds = openfds();
    const std::string path = ::testing::TempDir() + "no-such-picture.pic";
    std::remove(path.c_str());
    EXPECT_EQ(loadptrpic(path.c_str()), nullptr);
    EXPECT_EQ(openfds(), fds);
    // No memory may be asked for until the file has been opened.
    EXPECT_EQ(sim_allocs(), 0);
}

TEST(loader, refusedmemoryclosesthefile)
{
    sim_boot();
    const std::string path = writefile("refused", cat({4, 3}, pix12));
    const int fds = openfds();
    sim_refusealloc(1);
    EXPECT_EQ(loadptrpic(path.c_str()), nullptr);
    EXPECT_EQ(openfds(), fds);
    // The refused request is counted too, so 1 means the loader asked once and did not try again.
    EXPECT_EQ(sim_allocs(), 1);
    EXPECT_EQ(sim_liveblocks(), 0);
}

} // namespace
