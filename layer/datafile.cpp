/*
 * Tries a file name in an ordered list of folders with stat, stopping at the first hit. findfile
 * gets the list from datafolders and passes it to findin, which calls listdirs only after the
 * whole search fails. Each try overwrites path, so a hard error leaves it naming the file
 * concerned.
 */
#include "datafile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform.h"

namespace {

// "the current directory, /a and /b": the folders of a search, for the
// message about a missing file.
void listdirs(char *text, std::size_t size, const char *const *dirs, int16_t ndirs)
{
    std::size_t len = 0;
    text[0] = 0;
    int16_t left = 0;
    for (int16_t i = 0; i < ndirs; i++)
        left += dirs[i] != nullptr;
    for (int16_t i = 0; i < ndirs && len < size; i++) {
        if (!dirs[i])
            continue;
        left--;
        // left now counts the non-null folders still to come: three of them are joined by a comma,
        // then by "and".
        const char *sep = len == 0 ? "" : left == 0 ? " and " : ", ";
        const int n =
            std::snprintf(text + len, size - len, "%s%s", sep, dirs[i][0] ? dirs[i] : "the current directory");
        // snprintf returns the untruncated length, so len can pass size; the loop test then stops
        // before size - len wraps.
        len += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

} // namespace

int16_t datafolders(const char *program, const char *dirs[DATAFOLDERS])
{
    int16_t n = 0;
    dirs[n++] = "";
    // Slot 0 is the current folder, so slot n takes platform folder n - 1; the first null ends the
    // list.
    for (const char *d; n < DATAFOLDERS && (d = data_folder(program, static_cast<int16_t>(n - 1)));)
        dirs[n++] = d;
    return n;
}

bool findin(const char *name, const char *const *dirs, int16_t ndirs, char *path, std::size_t size, char *why,
            std::size_t whysize)
{
    struct stat st;
    for (int16_t i = 0; i < ndirs; i++) {
        if (!dirs[i])
            continue;
        const int n =
            dirs[i][0] ? std::snprintf(path, size, "%s/%s", dirs[i], name) : std::snprintf(path, size, "%s", name);
        if (n < 0 || static_cast<std::size_t>(n) >= size)
            continue;
        if (stat(path, &st) == 0)
            return true;
        // ENOTDIR, a non-folder in the middle of the path, counts as missing too.
        if (errno != ENOENT && errno != ENOTDIR) {
            std::snprintf(why, whysize, "%s", std::strerror(errno));
            return false;
        }
    }
    char where[DATAFOLDERS * FILEPATHMAX];
    listdirs(where, sizeof where, dirs, ndirs);
    std::snprintf(path, size, "%s", name);
    std::snprintf(why, whysize, "%s (looked in %s)", std::strerror(ENOENT), where);
    return false;
}

bool findfile(const char *program, const char *name, char *path, std::size_t size, char *why, std::size_t whysize)
{
    const char *dirs[DATAFOLDERS];
    const int16_t n = datafolders(program, dirs);
    return findin(name, dirs, n, path, size, why, whysize);
}
