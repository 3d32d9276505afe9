// picfile.h - picture files and PNG images on disk, for the tools.
//
// Reads are bounded: a source that is no regular file is read no further
// than the largest picture file (PICBYTES) or PNGMAX bytes. Writes go
// through outfile.h: whole or not at all, "-" for standard output. Every
// failure is false with a one-line message "<path>: <reason>" in err.
//
//   scanpic(path, &pic, &err)    reads a picture file (parsepic in
//                                picconv.h): what it holds and how well it
//                                is formed; false when it cannot be read
//   writepic(path, pic, &err)    writes a picture file
//   readpng(path, big, &img, &err)
//                                reads a PNG of any kind libpng reads as
//                                RGBA, with the indices of a palette image;
//                                sides above 255 are refused before the
//                                pixels are decoded unless big is set
//                                (then up to PNGSIDEMAX)
//   writepng(path, pic, opaque, &err)
//                                writes the picture (any size) as a palette
//                                PNG of the default palette, colour 0
//                                transparent unless opaque
//   writetext(path, text, &err)  writes a text file
#pragma once
#include <string>

#include "picconv.h"

constexpr long PNGMAX = 256L << 20;
constexpr int PNGSIDEMAX = 8192;

bool scanpic(const char *path, picfiletype *pic, std::string *err);
bool writepic(const char *path, const picfiletype &pic, std::string *err);
bool readpng(const char *path, bool big, imagetype *img, std::string *err);
bool writepng(const char *path, const picfiletype &pic, bool opaque, std::string *err);
bool writetext(const char *path, const std::string &text, std::string *err);
