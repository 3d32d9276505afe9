// datafolders.cpp - data_folder (platform.h) for the backends on a POSIX
// host: the executable's folder, then <it>/../share/<program>, so that
// <prefix>/bin/<program> finds <prefix>/share/<program> wherever the tree
// was installed or unpacked, then the configured data folder
// TRAILS_DATADIR/<program>. Where the executable is not known (no
// /proc/self/exe), only the last.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "datafile.h"
#include "platform.h"

namespace {

char program[FILEPATHMAX];
char folders[3][FILEPATHMAX + 20];
int16_t count;

// The folder of the running executable into dir, or false when unknown.
bool exedir(char *dir, std::size_t size)
{
    const ssize_t n = readlink("/proc/self/exe", dir, size);
    if (n <= 0 || static_cast<std::size_t>(n) >= size)
        return false;
    dir[n] = 0;
    char *slash = std::strrchr(dir, '/');
    if (!slash)
        return false;
    slash[slash == dir] = 0; // keep "/" for the root folder
    return true;
}

// One more folder, when its path fits.
void add(const char *first, const char *second)
{
    const int n = std::snprintf(folders[count], sizeof folders[count], "%s%s", first, second);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof folders[count])
        count++;
}

void makefolders(const char *name)
{
    std::snprintf(program, sizeof program, "%s", name);
    count = 0;
    char share[FILEPATHMAX];
    const int n = std::snprintf(share, sizeof share, "/../share/%s", name);
    if (exedir(folders[0], FILEPATHMAX) && n > 0 && static_cast<std::size_t>(n) < sizeof share) {
        count = 1;
        add(folders[0], share);
    }
    const int d = std::snprintf(share, sizeof share, "/%s", name);
    if (d > 0 && static_cast<std::size_t>(d) < sizeof share)
        add(TRAILS_DATADIR, share);
}

} // namespace

const char *data_folder(const char *name, int16_t i)
{
    if (count == 0 || std::strcmp(program, name) != 0)
        makefolders(name);
    return i >= 0 && i < count ? folders[i] : nullptr;
}
