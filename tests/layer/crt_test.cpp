#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "crt.h"

namespace {

// The factors follow the rule written out: a picture line of n/m box lines
// is dark in its lower CRTGAP/256, and none at less than two box lines.
TEST(crt, scanlinesandmaskbytherule)
{
    for (int h : {200, 399, 400, 720, 1000, 2160})
        for (int y = 0; y < h; y++) {
            const double at = (y + 0.5) * 200 / h;
            const bool gap = h >= 400 && at - static_cast<int>(at) >= (256.0 - CRTGAP) / 256;
            ASSERT_EQ(crtline(y, h, 200, CRTGAP, CRTDARK), gap ? CRTDARK : 256) << y << " of " << h;
        }
    crttype crt;
    ASSERT_TRUE(crtmake(&crt, 960, 720, {0, 0, 960, 720}));
    int dark = 0;
    for (int x = 0; x < 960; x++) {
        EXPECT_EQ(crt.cols[x], x % 3 == 2 ? CRTMASK : 256) << x; // the last of each picture column's three
        dark += crt.cols[x] != 256;
    }
    EXPECT_EQ(dark, 320);
    crtfree(&crt);
    ASSERT_TRUE(crtmake(&crt, 600, 300, {0, 0, 600, 300})); // too small for lines either way
    for (int x = 0; x < 600; x++)
        ASSERT_EQ(crt.cols[x], 256);
    for (int y = 0; y < 300; y++)
        ASSERT_EQ(crt.rows[y], 256);
    crtfree(&crt);
}

// Drawing multiplies each byte by its row's and column's factors, rounded,
// within the rows asked for and the part only; a part's factors are the
// box's at its place.
TEST(crt, drawdarkensbythefactors)
{
    const boxtype part = {100, 50, 40, 30};
    crttype whole, crt;
    ASSERT_TRUE(crtmake(&whole, 960, 720, {0, 0, 960, 720}));
    ASSERT_TRUE(crtmake(&crt, 960, 720, part));
    const int pitch = 4 * 44;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(pitch) * 32), was;
    for (std::size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<uint8_t>(i * 37 + 11);
    was = pixels;
    crtdraw(&crt, pixels.data() + pitch, pitch, 2, 29);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 44; x++)
            for (int c = 0; c < 4; c++) {
                const std::size_t i = static_cast<std::size_t>(y) * pitch + 4 * x + c;
                const int py = y - 1; // the part's row
                uint8_t want = was[i];
                if (py >= 2 && py < 29 && x < 40) {
                    const uint32_t f = static_cast<uint32_t>(whole.rows[part.y + py]) * whole.cols[part.x + x];
                    want = static_cast<uint8_t>((was[i] * f + 32768) >> 16);
                }
                ASSERT_EQ(pixels[i], want) << x << "," << y << " byte " << c;
            }
    crtfree(&crt);
    crtfree(&whole);
    EXPECT_FALSE(crtmake(&crt, 100, 100, {90, 0, 20, 10})) << "a part outside the box";
}

} // namespace
