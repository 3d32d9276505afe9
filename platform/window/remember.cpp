/*
 * Stores four window settings as text lines in a per-user folder and reads them back leniently.
 * rememberpath builds the path that recall and keep take; when it is empty both return false. keep
 * writes a neighbouring file and renames it into place, so a failed write leaves the old settings
 * as they were.
 */
#include "remember.h"

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <pwd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t PATHMOST = 4096;

#ifdef _WIN32
// The roaming application data folder, where Windows programs keep settings.
std::string confighome()
{
    const char *appdata = std::getenv("APPDATA");
    return appdata && *appdata ? appdata : "";
}

int makefolder(const char *path)
{
    return mkdir(path);
}
#else
int makefolder(const char *path)
{
    return mkdir(path, 0700);
}

std::string confighome()
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char *home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config";
    const passwd *pw = getpwuid(getuid());
    return pw && pw->pw_dir && *pw->pw_dir ? std::string(pw->pw_dir) + "/.config" : "";
}
#endif

// A value of 0..most, or -1.
long value(const char *text, long most)
{
    char *end;
    // strtol leaves errno alone on success, so an earlier error would otherwise reject a good
    // number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The digits must end the line: "960\n" gives 960, while "960x", an empty text and an
    // overflowing number give -1.
    return end != text && (*end == '\n' || *end == '\0') && !errno && v >= 0 && v <= most ? v : -1;
}

// Makes the folders of path (a copy, cut at each '/' in turn).
void makefolders(char *path)
{
    // Starting past the first character keeps a leading '/' from being cut to an empty name. For
    // /a/b/f this makes /a, then /a/b.
    for (char *at = std::strchr(path + 1, '/'); at; at = std::strchr(at + 1, '/')) {
        *at = '\0';
        // The result is ignored because the folder may exist already; one that is really missing
        // makes keep's fopen fail.
        makefolder(path);
        *at = '/';
    }
}

} // namespace

std::string rememberpath(const char *program)
{
    const std::string config = confighome();
    return config.empty() ? "" : config + "/" + program + "/window.conf";
}

bool recall(const std::string &path, settingstype *s)
{
    *s = settingstype();
    std::FILE *fp = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!fp)
        return false;
    char line[80];
    while (std::fgets(line, sizeof line, fp)) {
        char *space = std::strchr(line, ' ');
        if (!space)
            continue;
        *space = '\0';
        const bool flag = !std::strcmp(line, "fullscreen") || !std::strcmp(line, "crt");
        const long v = value(space + 1, flag ? 1 : REMEMBERMOST);
        if (v < 0)
            continue;
        if (!std::strcmp(line, "width"))
            s->width = static_cast<int>(v);
        else if (!std::strcmp(line, "height"))
            s->height = static_cast<int>(v);
        else if (!std::strcmp(line, "fullscreen"))
            s->fullscreen = v;
        else if (!std::strcmp(line, "crt"))
            s->crt = v;
    }
    std::fclose(fp);
    // A size counts only as a pair: width 960 without a height becomes 0 by 0.
    if (!s->width || !s->height)
        s->width = s->height = 0;
    return true;
}

bool keep(const std::string &path, const settingstype &s)
{
    // No allocation: this runs as the program ends, in whatever memory is left.
    char temp[PATHMOST];
    // snprintf returns the length it needed, so a result of the buffer's size or more means the
    // name was cut.
    if (path.empty() || std::snprintf(temp, sizeof temp, "%s.new", path.c_str()) >= static_cast<int>(sizeof temp)) {
        errno = path.empty() ? ENOENT : ENAMETOOLONG;
        return false;
    }
    makefolders(temp);
    std::FILE *fp = std::fopen(temp, "w");
    if (!fp)
        return false;
    const bool written = std::fprintf(fp, "width %d\nheight %d\nfullscreen %d\ncrt %d\n", s.width, s.height,
                                      s.fullscreen ? 1 : 0, s.crt ? 1 : 0) > 0;
    const int saved = errno;
    // fclose comes before the rename because buffered text may fail to be written only there.
    if (std::fclose(fp) != 0 || !written || std::rename(temp, path.c_str()) != 0) {
        const int error = written ? errno : saved;
        std::remove(temp);
        errno = error;
        return false;
    }
    return true;
}
