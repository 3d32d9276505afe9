// crc32.h - the CRC-32 of a block of bytes (the polynomial of zip and PNG,
// reflected, starting and ending inverted), as the whole-path checks
// compare frames by: crc32(vram, 64000) on every build.
//   crc32(data, n)   the checksum of n bytes; crc32("123456789", 9) is
//                    cbf43926
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t crc32(const uint8_t *data, std::size_t n);
