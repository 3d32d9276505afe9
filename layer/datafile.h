// datafile.h - where a program finds its data files (pictures and the
// like): the current folder first, then the folders its platform names
// (data_folder in platform.h: beside the executable, the installation's
// share folder, ...).
//
//   datafolders(program, dirs)  the folders to look in, in order, into
//                   dirs[DATAFOLDERS]: "" (the current folder), then the
//                   platform's; how many
//   findin(name, dirs, ndirs, path, size, why, whysize)
//                   the path of `name` in the first of `dirs` that has it
//                   ("" the current folder, null an unknown one, skipped);
//                   only a missing file sends the search on
//   findfile(program, name, path, size, why, whysize)
//                   findin over datafolders(program)
//
//   char path[FILEPATHMAX], why[FILEWHYMAX];
//   if (!findfile("beadtrail", "bead.pic", path, sizeof path, why, sizeof why))
//       fprintf(stderr, "beadtrail: cannot load \"%s\": %s\n", path, why);
//
// Failure: false, with `path` the file at fault (`name` itself when no
// folder has it) and `why` the reason: the system's for a file that cannot
// be looked at, or "No such file or directory (looked in the current
// directory, /a and /b)". A path that does not fit counts as missing.
#pragma once
#include <cstddef>
#include <cstdint>

// The longest path looked at, and room for the reason naming every
// folder; a build for a system of short paths sets its own.
#ifndef TRAILS_PATHMAX
#define TRAILS_PATHMAX 4096
#endif
constexpr std::size_t FILEPATHMAX = TRAILS_PATHMAX;
constexpr int16_t DATAFOLDERS = 4;
constexpr std::size_t FILEWHYMAX = DATAFOLDERS * FILEPATHMAX + 64;

int16_t datafolders(const char *program, const char *dirs[DATAFOLDERS]);
bool findin(const char *name, const char *const *dirs, int16_t ndirs, char *path, std::size_t size, char *why,
            std::size_t whysize);
bool findfile(const char *program, const char *name, char *path, std::size_t size, char *why, std::size_t whysize);
