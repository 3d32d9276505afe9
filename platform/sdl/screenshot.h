// screenshot.h - the picture on the screen kept as a PNG file, and where
// recordings of it go.
//
//   shotdirs()   where screenshots and recordings go, in order of trial:
//                the current folder "" (unless it is the home folder, as
//                for a program started from the desktop's menu), then the
//                user's pictures folder (XDG_PICTURES_DIR of the
//                environment or of user-dirs.dirs in XDG_CONFIG_HOME,
//                ~/.config by default), ~/Pictures, and the home folder;
//                on Windows the current folder, the user's Pictures
//                folder, then the profile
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
//                err, a message naming where it was tried (first and last)
//                and why it failed
//   openrecording(program, &path, &err)
//                a new PROGRAM-NNNN.gif, numbered as screenshots are, in
//                the first of shotdirs() where one can be made, open for
//                writing; null with err as takeshot's
//   recordstart(rec, program, &path, pixels, dac, now, &news)
//                the window's F9: a recording (liverec.h) into a new file of
//                openrecording's, whose first frame is the picture shown;
//                news "recording PATH (F9 stops)", or false with the reason
//   recordstop(rec, path, now, &news)
//                ends it: the file whole, or removed when a write failed;
//                news says which ("saved the recording as PATH, N frames")
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "liverec.h"

std::vector<std::string> shotdirs();
bool saveshot(const std::string &dir, const char *program, const uint8_t *pixels, const uint8_t dac[256][3],
              std::string *path);
bool takeshot(const char *program, const uint8_t *pixels, const uint8_t dac[256][3], std::string *path,
              std::string *err);
std::FILE *openrecording(const char *program, std::string *path, std::string *err);
bool recordstart(liverectype *rec, const char *program, std::string *path, const uint8_t *pixels,
                 const uint8_t dac[256][3], double now, std::string *news);
void recordstop(liverectype *rec, const std::string &path, double now, std::string *news);
