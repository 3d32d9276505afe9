// screenshot.h - the picture on the screen kept as a PNG file.
//
//   shotdirs()   where screenshots go, in order of trial: the current
//                folder "", then the user's pictures folder (XDG_PICTURES_DIR
//                of the environment or of user-dirs.dirs in XDG_CONFIG_HOME,
//                ~/.config by default), ~/Pictures, and the home folder
//   saveshot(dir, program, pixels, dac, &path)
//                writes the 320x200 picture `pixels` (64000 colour indices)
//                with the palette of the 256 DAC registers `dac` (6-bit
//                components, widened as a display shows them) as an 8-bit
//                palette PNG named PROGRAM-NNNN.png in dir, NNNN one more
//                than the highest number there (4 digits or more, from
//                0001); never over an existing file, and a failed write
//                leaves no file. path: the name written; false with errno
//   takeshot(program, pixels, dac, &path, &err)
//                saveshot in each of shotdirs() until one works; false with
//                err, a message naming where it was tried and why it failed
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> shotdirs();
bool saveshot(const std::string &dir, const char *program, const uint8_t *pixels, const uint8_t dac[256][3],
              std::string *path);
bool takeshot(const char *program, const uint8_t *pixels, const uint8_t dac[256][3], std::string *path,
              std::string *err);
