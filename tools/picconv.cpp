#include "picconv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vgapalette.h"

namespace {

constexpr int SWATCHCELL = 16;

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

long bigendian32(const uint8_t *b)
{
    return static_cast<long>((static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
}

// Averages n samples, step floats apart, into m samples over the same span,
// each the mean of the part of the source it covers; four channels each.
void boxline(const float *src, int n, std::size_t step, float *dst, int m, std::size_t dstep)
{
    // With n = 5 and m = 2, per is 2.5: output 0 takes samples 0 and 1 whole and half of sample 2,
    // output 1 the other half and samples 3 and 4; each sum is divided by 2.5.
    const double per = static_cast<double>(n) / m;
    for (int j = 0; j < m; j++) {
        const double a = j * per, b = (j + 1) * per;
        double sum[4] = {};
        for (int i = static_cast<int>(a); i < n && i < b; i++) {
            const double w = std::min<double>(i + 1, b) - std::max<double>(i, a);
            for (int c = 0; c < 4; c++)
                sum[c] += w * src[i * step + c];
        }
        for (int c = 0; c < 4; c++)
            dst[j * dstep + c] = static_cast<float>(sum[c] / per);
    }
}

// img resampled to w x h by area averages of colour weighted by opacity;
// straight RGBA floats out. Rows are narrowed one at a time, so a large
// image costs little more than its own bytes.
std::vector<float> resample(const imagetype &img, int w, int h)
{
    const int w0 = img.width, h0 = img.height;
    std::vector<float> row(static_cast<std::size_t>(w0) * 4);
    std::vector<float> across(static_cast<std::size_t>(w) * h0 * 4);
    for (int y = 0; y < h0; y++) {
        const uint8_t *src = &img.rgba[static_cast<std::size_t>(y) * w0 * 4];
        // Colours are multiplied by opacity before averaging, so that a clear pixel's hidden
        // colour cannot tint the result. An opaque red pixel averaged with a clear one gives 127.5
        // for both red and alpha, and the division at the end restores red to 255.
        for (std::size_t i = 0; i < row.size(); i += 4) {
            const float a = src[i + 3] / 255.0f;
            for (int c = 0; c < 3; c++)
                row[i + c] = src[i + c] * a;
            row[i + 3] = src[i + 3];
        }
        boxline(row.data(), w0, 4, &across[static_cast<std::size_t>(y) * w * 4], w, 4);
    }
    std::vector<float> out(static_cast<std::size_t>(w) * h * 4);
    for (int x = 0; x < w; x++)
        boxline(&across[static_cast<std::size_t>(x) * 4], h0, static_cast<std::size_t>(w) * 4,
                &out[static_cast<std::size_t>(x) * 4], h, static_cast<std::size_t>(w) * 4);
    for (std::size_t i = 0; i < out.size(); i += 4)
        for (int c = 0; c < 3; c++)
            out[i + c] = out[i + 3] > 0 ? out[i + c] * 255.0f / out[i + 3] : 0;
    return out;
}

uint8_t level(float v)
{
    return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

// The picture's size for an image of w x h: squashed, scaled to fit, or
// refused (false with err).
bool picsize(int w, int h, const convopttype &opts, int *pw, int *ph, std::string *err)
{
    *pw = w;
    *ph = opts.aspect ? std::max(1, static_cast<int>((static_cast<long>(h) * 5 + 3) / 6)) : h;
    // The squash comes before this test and rounds to the nearest row, so with aspect set 300 rows
    // become 250 and pass without fit.
    if (*pw <= PICMAX && *ph <= PICMAX)
        return true;
    if (!opts.fit) {
        *err = std::to_string(*pw) + "x" + std::to_string(*ph) + " is too large: a picture has at most " +
               std::to_string(PICMAX) + " columns and " + std::to_string(PICMAX) + " rows (--fit scales it down)";
        return false;
    }
    // The tighter side sets one scale for both: 640x480 is scaled by 255/640 to 255x191. The lower
    // bound of 1 keeps an image such as 1000x1 from losing its only row.
    const double s = std::min(static_cast<double>(PICMAX) / *pw, static_cast<double>(PICMAX) / *ph);
    *pw = std::clamp(static_cast<int>(std::lround(*pw * s)), 1, PICMAX);
    *ph = std::clamp(static_cast<int>(std::lround(*ph * s)), 1, PICMAX);
    return true;
}

// Spreads a pixel's error over the neighbours still to come (Floyd and
// Steinberg's weights); row holds this row's and the next row's errors,
// one column of margin on each side.
void spread(std::vector<float> *rows, int w, int x, const float e[3])
{
    // Pixel x sits at column x + 1 of w + 2, so writes beside the first and last pixels land in
    // the margins and need no edge tests.
    float *cur = rows->data() + (x + 1) * 3;
    float *next = cur + (w + 2) * 3;
    for (int c = 0; c < 3; c++) {
        cur[3 + c] += e[c] * 7 / 16;
        next[-3 + c] += e[c] * 3 / 16;
        next[c] += e[c] * 5 / 16;
        next[3 + c] += e[c] * 1 / 16;
    }
}

// The image cross-faded into one that repeats along one axis: n samples
// (step floats apart, lines of them stride apart) become n - b, the first
// b of them blended from the b past the new end towards their own, so
// that the last sample kept meets the first as in the image itself.
void fadeaxis(std::vector<float> *px, int n, int lines, std::size_t step, std::size_t stride, int b)
{
    for (int l = 0; l < lines; l++)
        for (int i = 0; i < b; i++) {
            float *to = px->data() + l * stride + i * step;
            const float *from = to + static_cast<std::size_t>(n - b) * step;
            const float t = static_cast<float>(i + 1) / static_cast<float>(b + 1);
            for (int c = 0; c < 4; c++)
                to[c] = from[c] + (to[c] - from[c]) * t;
        }
}

// The blend band of a side: an eighth, and none for a side too short to
// give one up.
int fadeband(int side)
{
    return side >= 8 ? side / 8 : 0;
}

// px, w x h straight RGBA floats, made to tile without seams: faded
// across, then down, and cut to the new size.
std::vector<float> tiled(std::vector<float> px, int *w, int *h)
{
    const int bw = fadeband(*w), bh = fadeband(*h);
    fadeaxis(&px, *w, *h, 4, static_cast<std::size_t>(*w) * 4, bw);
    fadeaxis(&px, *h, *w, static_cast<std::size_t>(*w) * 4, 4, bh);
    std::vector<float> out;
    for (int y = 0; y < *h - bh; y++) {
        const auto row = px.begin() + static_cast<long>(y) * *w * 4;
        out.insert(out.end(), row, row + static_cast<long>(*w - bw) * 4);
    }
    *w -= bw;
    *h -= bh;
    return out;
}

// The distance between two colours of the default palette.
double apart(uint8_t a, uint8_t b)
{
    const uint8_t *p = palette8().c[a], *q = palette8().c[b];
    return std::sqrt(static_cast<double>((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                         (p[2] - q[2]) * (p[2] - q[2])));
}

// How much the step from the last line to the first, where the tiles meet,
// exceeds the sharpest step between neighbouring lines inside: n lines of
// m pixels, pixel j of line i at i * lstep + j * pstep.
double seam(const picfiletype &pic, int n, int m, int lstep, int pstep)
{
    const uint8_t *p = pic.pixels.data();
    const auto step = [&](int a, int b) {
        double d = 0;
        for (int j = 0; j < m; j++)
            d += apart(p[a * lstep + j * pstep], p[b * lstep + j * pstep]);
        return d;
    };
    double inside = m; // at least one level a pixel
    for (int i = 0; i + 1 < n; i++)
        inside = std::max(inside, step(i, i + 1));
    return step(n - 1, 0) / inside;
}

} // namespace

void tileseams(const picfiletype &pic, double *across, double *down)
{
    const bool whole =
        pic.width >= 2 && pic.height >= 2 && pic.pixels.size() == static_cast<std::size_t>(pic.width) * pic.height;
    *across = whole ? seam(pic, pic.width, pic.height, 1, pic.width) : 0;
    *down = whole ? seam(pic, pic.height, pic.width, pic.width, 1) : 0;
}

bool opaquerows(const picfiletype &pic, int *first, int *last)
{
    *first = -1;
    for (std::size_t i = 0; i < pic.pixels.size(); i++)
        if (pic.pixels[i]) {
            const int row = static_cast<int>(i / static_cast<std::size_t>(pic.width));
            *first = *first < 0 ? row : *first;
            *last = row;
        }
    return *first >= 0;
}

void parsepic(const uint8_t *bytes, std::size_t n, long size, picfiletype *pic)
{
    static const uint8_t pngsig[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    *pic = picfiletype();
    pic->filesize = size;
    // This test comes first because a PNG signature would otherwise read as a picture 137 wide and
    // 80 high. The 24 bytes reach just past the width and height in IHDR; pixels stays empty.
    if (n >= 24 && !std::memcmp(bytes, pngsig, 8) && !std::memcmp(bytes + 12, "IHDR", 4)) {
        pic->form = PICPNG;
        pic->width = static_cast<int>(std::min<long>(bigendian32(bytes + 16), INT_MAX));
        pic->height = static_cast<int>(std::min<long>(bigendian32(bytes + 20), INT_MAX));
        return;
    }
    if (size < 2 || n < 2) {
        pic->form = PICNOHEADER;
        return;
    }
    pic->width = bytes[0];
    pic->height = bytes[1];
    // A 17x19 picture needs 325 bytes. The form is judged by size, the whole file's length, while
    // the copy is also limited by n, so trailing bytes are noticed even when only a prefix is
    // given.
    const long want = 2L + pic->width * pic->height;
    const long have = std::min({size, want, static_cast<long>(n)});
    pic->pixels.assign(bytes + 2, bytes + have);
    pic->form = size < want ? PICSHORT : size > want ? PICTRAILING : PICWHOLE;
}

void completepic(picfiletype *pic)
{
    pic->pixels.resize(static_cast<std::size_t>(pic->width) * pic->height, 0);
}

const uint8_t *shown(int index)
{
    return palette8().c[index & 255];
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

bool rgbatopic(const imagetype &img, const convopttype &opts, picfiletype *pic, std::string *err)
{
    const std::size_t n = img.width > 0 && img.height > 0 ? static_cast<std::size_t>(img.width) * img.height : 0;
    if (n == 0 || img.rgba.size() != n * 4 || (!img.index.empty() && img.index.size() != n)) {
        *err = n == 0 ? "the image has no pixels" : "the image's pixels do not match its size";
        return false;
    }
    int w = 0, h = 0;
    if (!picsize(img.width, img.height, opts, &w, &h, err))
        return false;
    const bool same = w == img.width && h == img.height;
    std::vector<float> px = same ? std::vector<float>(img.rgba.begin(), img.rgba.end()) : resample(img, w, h);
    if (opts.tile)
        px = tiled(std::move(px), &w, &h);
    const bool keep = same && !opts.tile && !img.index.empty();
    *pic = picfiletype();
    pic->width = w;
    pic->height = h;
    pic->pixels.resize(static_cast<std::size_t>(w) * h);
    std::vector<float> rows(static_cast<std::size_t>(w + 2) * 3 * 2, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const float *p = &px[i * 4];
            if (p[3] < 128) {
                pic->pixels[i] = 0;
                continue;
            }
            const float *e = &rows[static_cast<std::size_t>(x + 1) * 3];
            float want[3];
            for (int c = 0; c < 3; c++)
                want[c] = std::min(255.0f, std::max(0.0f, p[c] + (opts.dither ? e[c] : 0)));
            const int k = keep ? img.index[i] : 0;
            const uint8_t *own = shown(k);
            const bool exact = k > 0 && own[0] == p[0] && own[1] == p[1] && own[2] == p[2];
            const uint8_t c = exact ? static_cast<uint8_t>(k) : nearest(level(want[0]), level(want[1]), level(want[2]));
            pic->pixels[i] = c;
            if (!opts.dither)
                continue;
            const float left[3] = {want[0] - shown(c)[0], want[1] - shown(c)[1], want[2] - shown(c)[2]};
            spread(&rows, w, x, left);
        }
        // The next row's errors become this row's.
        std::copy(rows.begin() + (w + 2) * 3, rows.end(), rows.begin());
        std::fill(rows.begin() + (w + 2) * 3, rows.end(), 0.0f);
    }
    return true;
}

picfiletype stretchpic(const picfiletype &pic)
{
    picfiletype out;
    out.width = pic.width;
    // Rounds to the nearest row, 200 becoming 240. Rows are repeated, not blended: 5 rows become 6
    // with the first one doubled. pixels must hold width*height bytes, so a short picture has to
    // go through completepic first.
    out.height = (pic.height * 6 + 2) / 5;
    for (int y = 0; y < out.height; y++) {
        const auto row = pic.pixels.begin() + static_cast<long>(y * pic.height / out.height) * pic.width;
        out.pixels.insert(out.pixels.end(), row, row + pic.width);
    }
    return out;
}

picfiletype swatchpic()
{
    picfiletype pic;
    pic.width = pic.height = 16 * SWATCHCELL;
    // Pixel x = 35, y = 20 falls in square row 1, column 2, and so gets colour 18.
    for (int y = 0; y < pic.height; y++)
        for (int x = 0; x < pic.width; x++)
            pic.pixels.push_back(static_cast<uint8_t>(y / SWATCHCELL * 16 + x / SWATCHCELL));
    return pic;
}

std::string gpltext()
{
    std::string text = "GIMP Palette\nName: default 256-colour palette\nColumns: 16\n#\n";
    for (int i = 0; i < 256; i++) {
        char line[40];
        const uint8_t *c = shown(i);
        std::snprintf(line, sizeof line, "%3d %3d %3d\t%d\n", c[0], c[1], c[2], i);
        text += line;
    }
    return text;
}

int colourcount(const picfiletype &pic)
{
    // Colour 0 counts like the others, but pixels a short picture lacks add nothing until
    // completepic has filled them in.
    bool used[256] = {};
    for (const uint8_t c : pic.pixels)
        used[c] = true;
    return static_cast<int>(std::count(std::begin(used), std::end(used), true));
}
