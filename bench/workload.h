// workload.h - the inputs of the benchmarks, the same for ours and the peers.
//
// Everything comes from fixed seeds, so every run measures the same work.
// A benchmark iteration is one frame's work; the NFRAMES frames made here
// are cycled.
//
//   makesprite(size)     a size x size link picture: a shaded drop, colour 0
//                        (transparent) around it
//   maketile(size)       a size x size background tile, no colour 0
//   makeposes(seed)      NFRAMES x NLINKS sprite poses: centres over the
//                        screen and up to 16 pixels beyond it, any angle
//   makerects(poses, pic, scale)
//                        the rectangle calcrotarea gives for each pose
//   makepath(seed)       NFRAMES pointer positions along a closed loop
//   makefins(linklen)    NFRAMES x NFINSTEP triangles of a fin chain of 31
//                        links linklen pixels apart trailing makepath(1):
//                        per link the old fin in colour 0, then the new one
//                        in colour 31 + link (the real chain has linklen 4),
//                        each shaped as the program shapes its fins
//   screenbuffer(n)      drawing target n (0..3) of 64000 bytes, 64-byte
//                        aligned, kept for the whole run
//   tilescreen(target, tile)
//                        the tile repeated over the whole target
#pragma once
#include <cstdint>
#include <vector>

constexpr int NFRAMES = 64;
constexpr int NLINKS = 14;
constexpr int NFINS = 31;
constexpr int NFINSTEP = 2 * NFINS;

struct posetype {
    int16_t x, y;
    float ang;
};

struct recttype {
    int16_t x1, y1, x2, y2;
};

struct pointtype {
    int16_t x, y;
};

struct fintype {
    int16_t x[3], y[3];
    uint8_t colour;
};

std::vector<uint8_t> makesprite(int size);
std::vector<uint8_t> maketile(int size);
std::vector<posetype> makeposes(uint32_t seed);
std::vector<recttype> makerects(const std::vector<posetype> &poses, const uint8_t *pic, float scale);
std::vector<pointtype> makepath(uint32_t seed);
std::vector<fintype> makefins(double linklen);
uint8_t *screenbuffer(int n);
void tilescreen(uint8_t *target, const uint8_t *tile);
