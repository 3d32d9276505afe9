// makeart - remakes beadtrail's two picture files.
//
//   makeart DIR   writes DIR/bead.pic and DIR/backg1.pic
//
// bead.pic is the link sprite: an amber drop, 17 x 19, lit from its point,
// which is the top edge and so faces the link ahead; colour 0 around it is
// transparent. backg1.pic is the background tile: 40 x 40 dark slate
// cobbles whose pattern wraps at the tile's edges, so that 8 x 5 tiles fill
// the screen without a seam. Both shade into short ramps of colours of the
// default palette. Only exactly rounded arithmetic (+ - * / and sqrt) is
// used, so every machine makes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "picfile.h"

namespace {

struct vec3 {
    double x, y, z;
};

double dot(vec3 a, vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vec3 unit(vec3 v)
{
    const double len = std::sqrt(dot(v, v));
    return {v.x / len, v.y / len, v.z / len};
}

double clamp01(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Level 0..1 as an entry of a dark-to-light ramp of palette colours; with
// `dither`, level steps are spread by a 4 x 4 ordered pattern, which
// repeats within a tile whose sides are multiples of 4.
uint8_t ramp(const uint8_t *entries, int n, double level, int x, int y, bool dither)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double t = dither ? (bayer[y % 4][x % 4] + 0.5) / 16 : 0.5;
    const int i = static_cast<int>(clamp01(level) * (n - 1) + t);
    return entries[i < n ? i : n - 1];
}

// The drop: the convex hull of a circle and its point above it.
constexpr int BEADW = 17, BEADH = 19;
constexpr double CX = 8.5, CY = 11.6, R = 6.9, TIPY = 0.4;

bool indrop(double x, double y)
{
    const double dx = x - CX, dy = y - CY;
    if (dx * dx + dy * dy <= R * R)
        return true;
    // Between the two tangents from the point to the circle.
    const double d = CY - TIPY;
    const double along = y - TIPY; // down from the point
    const double across = dx < 0 ? -dx : dx;
    const double slope = R / std::sqrt(d * d - R * R); // half width per unit down
    const double tangenty = (d * d - R * R) / d;       // where the tangents touch
    return along >= 0 && along <= tangenty && across <= along * slope;
}

// Coverage of pixel (c, r) from 4 x 4 samples: inside when half or more.
bool dropcovers(int c, int r)
{
    int n = 0;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            n += indrop(c + (i + 0.5) / 4, r + (j + 0.5) / 4);
    return n >= 8;
}

picfiletype makebead()
{
    // Deep brown, orange to pale yellow; a dark brown rim.
    static const uint8_t amber[] = {114, 6, 42, 43, 67, 92};
    const uint8_t rim = 185;
    // Light from the point and the viewer, so the shading turns with the
    // drop and the bright end always leads.
    const vec3 light = unit({0, -0.7, 0.7});
    const vec3 half = unit({light.x, light.y, light.z + 1});
    bool in[BEADH][BEADW];
    for (int r = 0; r < BEADH; r++)
        for (int c = 0; c < BEADW; c++)
            in[r][c] = dropcovers(c, r);
    picfiletype pic;
    pic.width = BEADW;
    pic.height = BEADH;
    for (int r = 0; r < BEADH; r++) {
        for (int c = 0; c < BEADW; c++) {
            if (!in[r][c]) {
                pic.pixels.push_back(0);
                continue;
            }
            const bool edge = c == 0 || r == 0 || c == BEADW - 1 || r == BEADH - 1 || !in[r][c - 1] || !in[r][c + 1] ||
                              !in[r - 1][c] || !in[r + 1][c];
            if (edge) {
                pic.pixels.push_back(rim);
                continue;
            }
            // A dome over an ellipse around the whole drop.
            const double u = (c + 0.5 - CX) / (R + 1), v = (r + 0.5 - (CY - 2.6)) / (R + 4.2);
            const double w = 1 - u * u - v * v;
            const vec3 n = unit({u, v, std::sqrt(w > 0.05 ? w : 0.05)});
            const double diffuse = clamp01(dot(n, light));
            double specular = clamp01(dot(n, half));
            for (int i = 0; i < 5; i++)
                specular *= specular; // the 32nd power: a small, sharp highlight
            pic.pixels.push_back(ramp(amber, sizeof amber, 0.1 + 0.75 * diffuse + 0.9 * specular, c, r, false));
        }
    }
    return pic;
}

// A repeatable hash: the same bytes on every machine.
uint32_t hash(uint32_t a, uint32_t b, uint32_t seed)
{
    uint32_t h = a * 0x9e3779b1u ^ b * 0x85ebca77u ^ seed * 0xc2b2ae3du;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double hash01(uint32_t a, uint32_t b, uint32_t seed)
{
    return (hash(a, b, seed) >> 8) / 16777216.0;
}

constexpr int TILE = 40;
constexpr int CELLS = 3; // cobble sites on a 3 x 3 grid, jittered

picfiletype makebackground()
{
    // Mortar almost black, cobbles in dim slate blues.
    static const uint8_t slate[] = {18, 200, 224, 128, 152};
    double sx[CELLS][CELLS], sy[CELLS][CELLS], tone[CELLS][CELLS];
    const double cell = static_cast<double>(TILE) / CELLS;
    for (int i = 0; i < CELLS; i++) {
        for (int j = 0; j < CELLS; j++) {
            sx[i][j] = (i + 0.2 + 0.6 * hash01(i, j, 1)) * cell;
            sy[i][j] = (j + 0.2 + 0.6 * hash01(i, j, 2)) * cell;
            tone[i][j] = 0.8 + 0.25 * hash01(i, j, 3);
        }
    }
    picfiletype pic;
    pic.width = TILE;
    pic.height = TILE;
    for (int y = 0; y < TILE; y++) {
        for (int x = 0; x < TILE; x++) {
            // Nearest and second nearest site, the tile wrapping around.
            double d1 = 1e9, d2 = 1e9, t = 1;
            for (int i = 0; i < CELLS; i++) {
                for (int j = 0; j < CELLS; j++) {
                    for (int wx = -1; wx <= 1; wx++) {
                        for (int wy = -1; wy <= 1; wy++) {
                            const double dx = x + 0.5 - (sx[i][j] + wx * TILE);
                            const double dy = y + 0.5 - (sy[i][j] + wy * TILE);
                            const double d = std::sqrt(dx * dx + dy * dy);
                            if (d < d1) {
                                d2 = d1;
                                d1 = d;
                                t = tone[i][j];
                            } else if (d < d2) {
                                d2 = d;
                            }
                        }
                    }
                }
            }
            // Mortar where two cobbles meet, each cobble lighter at its middle.
            const double gap = d2 - d1;
            const double mortar = gap < 1.2 ? 0.55 : gap < 2.4 ? 0.8 : 1;
            const double dome = 1.1 - clamp01(d1 / cell) * 0.35;
            const double grain = 0.94 + 0.12 * hash01(x, y, 4);
            pic.pixels.push_back(ramp(slate, sizeof slate, t * mortar * dome * grain - 0.3, x, y, true));
        }
    }
    return pic;
}

bool save(const std::string &dir, const char *name, const picfiletype &pic)
{
    const std::string path = dir + "/" + name;
    std::string err;
    if (writepic(path.c_str(), pic, &err))
        return true;
    std::fprintf(stderr, "makeart: %s\n", err.c_str());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeart DIR\n");
        return 2;
    }
    const bool ok = save(argv[1], "bead.pic", makebead()) && save(argv[1], "backg1.pic", makebackground());
    return ok ? 0 : 1;
}
