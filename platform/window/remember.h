// remember.h - the window's settings kept from one run to the next, per
// program: its size in points, fullscreen, the CRT look.
//
// The file is $XDG_CONFIG_HOME/<program>/window.conf (~/.config when that
// is unset or not absolute; on Windows %APPDATA%), lines "name value":
//   width 960
//   height 720
//   fullscreen 0
//   crt 1
// A line that is not one of these with a value in range is ignored, and
// so is a file that cannot be read: the window then starts as it would
// without it.
//
//   rememberpath(program)       the file's path, "" without a home
//   recall(path, &settings)     reads it; false when there is none to read
//   keep(path, settings)        writes it whole (a new file renamed over
//                               the old one), making its folder; false
//                               with errno when it cannot
//
//   settingstype s;
//   if (recall(rememberpath("fintrail"), &s)) ... s.width ...
#pragma once
#include <string>

constexpr int REMEMBERMOST = 32767; // the largest width or height kept

struct settingstype {
    int width = 0; // points; 0: not known
    int height = 0;
    bool fullscreen = false;
    bool crt = false;
};

std::string rememberpath(const char *program);
bool recall(const std::string &path, settingstype *s);
bool keep(const std::string &path, const settingstype &s);
