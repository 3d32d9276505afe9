// picture.h - pictures in memory and the picture file loader.
//
// A Picture is addressed by its first byte: byte 0 the width, byte 1 the
// height (both unsigned, 0..255), then width*height colour indices row by
// row from the top, each row left to right; pixel (c, r) is byte
// 2 + r*width + c. A picture file holds exactly these bytes.
//
//   loadptrpic(filename)   a new Picture read from the file ("rb"), or null
//                          when the file cannot be opened, lacks one of the
//                          two size bytes, or the memory is refused. The
//                          block comes from dos_alloc (see layer/platform.h);
//                          the caller frees it with dos_free. Pixels the
//                          file does not supply are 0; bytes after the last
//                          pixel are not read.
//   picbytes(pic)          the picture's size in bytes, header included
#pragma once
#include <cstdint>

using Picture = uint8_t;

Picture *loadptrpic(const char *filename);

inline long picbytes(const Picture *pic)
{
    return 2L + pic[0] * pic[1];
}
