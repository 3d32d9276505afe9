// turncache.h - turned pictures made once and drawn again.
//
// What rotput draws depends on the picture, its pivot and the four turn
// factors alone; the screen point the pivot lands on only moves it. So the
// cache keeps, for each set of factors, the picture turned once into a
// small image (colour 0 wherever nothing is drawn, cut to the box of the
// pixels that are), and draws it in mode 4 as a colour-keyed copy of its
// rows clipped to the screen: exactly the pixels rotput draws.
//
//   turncachetype   the cache. All zero (as turncachetype{}) it is empty
//                   and owns nothing.
//   turnprepare(cache, pic, xoffset, yoffset)
//                   the picture and pivot that turnput draws from now on.
//                   The cache keeps its own copy of the picture; when the
//                   picture's size, pixels or the pivot differ from that
//                   copy, every image made from it is dropped. False when
//                   the memory for the copy is refused; turnput must not be
//                   called then.
//   turnput(cache, centerx, centery, ang, scale, mode)
//                   rotput(centerx, centery, xoffset, yoffset, ang, scale,
//                   copy, mode) of the prepared copy, and the rectangle
//                   rotput scans for it (as calcrotarea gives it, before
//                   the saturation to 16 bits). Modes other than 4, images
//                   larger than TURNAREA bytes and images the memory budget
//                   (TURNBUDGET bytes) or the heap refuses are drawn by
//                   rotput itself.
// turnput in three steps, so that the memory a draw needs can be fetched
// while other work goes on:
//   turnkey(cache, ang, scale)   the turn factors, as a key; starts
//                                fetching the slots its image is kept in
//   turnfind(cache, &key, mode)  finds or makes the image for the key
//                                (none for modes other than 4); starts
//                                fetching its pixels
//   turndraw(cache, centerx, centery, key, mode)
//                                turnput with the key's angle and scale.
//                                An image given up since turnfind, or the
//                                cache prepared anew, is drawn by rotput.
//   turnfree(cache) releases everything; the cache is empty again.
// Images live in a table of TURNSLOTS, each found from its factors within
// a few slots; where those are taken, a new image takes the place of an
// old one. When the budget is spent, a new image frees the pixels of
// others, passing over those drawn lately (a hand going round the slots,
// giving each image found since its last pass one more round). About 2,000 sets of factors occur at scale 1. Building
// with smaller TURNSLOTS or TURNBUDGET makes the cache fit a small machine.
//
// Plain twin: rotput itself, and refrotput (ref/spriteref.h); tied byte for
// byte by frame_test (turncache: random draws, every kind of change since
// an image was made, eviction, refused memory).
#pragma once
#include <cstdint>

#include "picture.h"
#include "rotcorners.h"
#include "screen.h"

#ifndef TURNSLOTS
#define TURNSLOTS 4096
#endif
#ifndef TURNBUDGET
#define TURNBUDGET (2L << 20)
#endif
constexpr int TURNAREA = 4096;
constexpr int TURNPROBES = 8;

struct turnimagetype {
    int32_t SINE, COSINE, SINE2, COSINE2;
    int16_t minx, miny, maxx, maxy;   // rotput's rectangle, about the pivot
    int16_t left, top, width, height; // the drawn pixels' box, likewise
    uint8_t *pixels;                  // width * height bytes, row by row
    uint16_t room;                    // bytes `pixels` can hold
    bool full;                        // whether the image is made
    bool used;                        // found since the budget's hand passed
};

struct turnkeytype {
    float ang, scale;
    int32_t SINE, COSINE, SINE2, COSINE2;
    const turnimagetype *image; // as turnfind found it, or null
};

struct turncachetype {
    Picture *pic; // the copy drawn from
    int16_t xoffset, yoffset;
    turnimagetype *images; // TURNSLOTS of them
    long bytes;            // held by the images' pixels
    uint32_t hand;         // the slot the budget frees from next
};

bool turnprepare(turncachetype *cache, const Picture *pic, int16_t xoffset, int16_t yoffset);
rotrecttype turnput(turncachetype *cache, int16_t centerx, int16_t centery, float ang, float scale, WriteMode mode);
turnkeytype turnkey(const turncachetype *cache, float ang, float scale);
void turnfind(turncachetype *cache, turnkeytype *key, WriteMode mode);
rotrecttype turndraw(turncachetype *cache, int16_t centerx, int16_t centery, const turnkeytype &key, WriteMode mode);
void turnfree(turncachetype *cache);
