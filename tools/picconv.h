// picconv.h - picture conversions, free of files and of image libraries
// (so that they build for the browser as well as for the tools).
//
// A picture file is byte 0 the width, byte 1 the height (0..255 each), then
// width*height colour indices row by row from the top, left to right.
// Colours are those of the default 256-colour palette as a display shows
// it; colour 0 is drawn as transparent by the link sprite.
//
//   parsepic(bytes, n, size, &pic)  the picture in a file of size bytes
//                               whose first n bytes (all of them, or at
//                               least PICBYTES) are given: what it holds and
//                               how well it is formed (pic.form). A PNG
//                               image is recognised, with its size
//   completepic(&pic)           fills in the pixels a short picture lacks
//                               with colour 0, as the programs show them
//   shown(i)                    entry i of the default palette, 8-bit RGB
//   nearest(r, g, b)            the entry 1..255 nearest to an 8-bit colour
//                               (squared distance; the lower entry on a
//                               tie); never 0, which is transparent
//   rgbatopic(img, opts, &pic, &err)
//                               an RGBA image as a picture: pixels under
//                               half opacity become 0, the others their
//                               nearest colour, or with opts.dither the
//                               colours that spread each pixel's error over
//                               its neighbours (error diffusion). A pixel
//                               of an indexed image whose colour is the
//                               default palette's entry of its own index
//                               keeps it. opts.aspect squashes the rows by
//                               5/6 (the screen shows them 6/5 as tall);
//                               opts.fit scales an image over 255x255 down
//                               to fit, keeping its shape (an area average);
//                               without it such an image is refused, as is
//                               one without pixels or whose buffers do not
//                               match its size. opts.tile then makes it
//                               tile without seams: its last eighth across
//                               and down is cross-faded into its first and
//                               cut off, so each edge meets the opposite
//                               one as neighbouring pixels inside meet
//   tileseams(pic, &across, &down)
//                               how sharply the picture's tiles meet, side
//                               by side and one above the other: the colour
//                               step from the last column to the first (the
//                               last row to the first) over the sharpest
//                               step between neighbouring columns (rows)
//                               inside, at least one level a pixel; above
//                               SEAMSHOWS the eye sees a seam. 0 for fewer
//                               than two columns and rows or missing pixels
//   opaquerows(pic, &first, &last)
//                               the first and last rows with a pixel other
//                               than colour 0; false when there is none
//   stretchpic(pic)             the rows stretched by 6/5, as the screen
//                               shows them (the result may be taller than
//                               255 rows)
//   swatchpic()                 the 256 colours as 16x16 squares of 16x16
//                               pixels, colour i at row i/16, column i%16
//   gpltext()                   the default palette as a GIMP palette file
//   colourcount(pic)            how many different colours pic's pixels use
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int PICMAX = 255;
constexpr long PICBYTES = 2 + PICMAX * PICMAX;
constexpr double SEAMSHOWS = 1.5;

enum picform {
    PICWHOLE,    // exactly 2 + width*height bytes
    PICTRAILING, // complete, with bytes after the last pixel
    PICSHORT,    // fewer pixel bytes than width*height
    PICNOHEADER, // not even the width and height
    PICPNG,      // a PNG image (width and height are its own)
};

struct picfiletype {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // the pixel bytes present, at most width*height
    picform form = PICWHOLE;
    long filesize = 0;
};

struct imagetype {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // four bytes a pixel, rows from the top
    std::vector<uint8_t> index; // an indexed image's index of each pixel, or empty
};

struct convopttype {
    bool dither = false;
    bool aspect = false;
    bool fit = false;
    bool tile = false;
};

void parsepic(const uint8_t *bytes, std::size_t n, long size, picfiletype *pic);
void completepic(picfiletype *pic);
const uint8_t *shown(int index);
uint8_t nearest(uint8_t r, uint8_t g, uint8_t b);
bool rgbatopic(const imagetype &img, const convopttype &opts, picfiletype *pic, std::string *err);
void tileseams(const picfiletype &pic, double *across, double *down);
bool opaquerows(const picfiletype &pic, int *first, int *last);
picfiletype stretchpic(const picfiletype &pic);
picfiletype swatchpic();
std::string gpltext();
int colourcount(const picfiletype &pic);
