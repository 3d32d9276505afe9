#include "screenshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "palpng.h"
#include "platform.h"
#include "vgapalette.h"

namespace {

constexpr int TRIES = 1000; // numbers taken by others while we write

std::string homedir()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd *pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs: "$HOME/x" or "/x".
std::string xdgpictures(const std::string &home)
{
    const char *env = std::getenv("XDG_PICTURES_DIR");
    if (env && *env)
        return env;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        return value[0] == '/' ? value : "";
    }
    return "";
}

// The number of a name PROGRAM-NNNN.png, or 0.
long shotnumber(const char *name, const std::string &prefix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char *digits = name + prefix.size();
    std::size_t n = 0;
    while (digits[n] >= '0' && digits[n] <= '9')
        n++;
    if (n < 4 || n > 9 || std::strcmp(digits + n, ".png") != 0)
        return 0;
    return std::strtol(digits, nullptr, 10);
}

bool highestshot(const std::string &dir, const std::string &prefix, long *highest)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    *highest = 0;
    while (const dirent *e = readdir(d)) {
        const long n = shotnumber(e->d_name, prefix);
        if (n > *highest)
            *highest = n;
    }
    closedir(d);
    return true;
}

bool writeshot(int fd, const uint8_t *pixels, const uint8_t dac[256][3])
{
    uint8_t pal[256][3];
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            pal[i][c] = widen6(dac[i][c] & 63);
    std::FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return false;
    }
    bool ok = palpng(f, pixels, PICW, PICH, pal, 256);
    const int saved = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok && saved)
        errno = saved;
    return ok;
}

std::string describe(const std::string &dir, int error)
{
    return (dir.empty() ? std::string("the current folder") : dir) + " (" + std::strerror(error) + ")";
}

} // namespace

std::vector<std::string> shotdirs()
{
    const std::string home = homedir();
    std::vector<std::string> dirs = {""};
    for (const std::string &d : {xdgpictures(home), home.empty() ? "" : home + "/Pictures", home}) {
        bool known = d.empty();
        for (const std::string &k : dirs)
            known = known || k == d;
        if (!known)
            dirs.push_back(d);
    }
    return dirs;
}

bool saveshot(const std::string &dir, const char *program, const uint8_t *pixels, const uint8_t dac[256][3],
              std::string *path)
{
    const std::string prefix = std::string(program) + "-";
    long n;
    if (!highestshot(dir, prefix, &n))
        return false;
    for (int tries = 0; tries < TRIES; tries++) {
        char name[32];
        std::snprintf(name, sizeof name, "%04ld.png", ++n);
        *path = (dir.empty() ? "" : dir + "/") + prefix + name;
        const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        if (writeshot(fd, pixels, dac))
            return true;
        const int saved = errno;
        unlink(path->c_str());
        errno = saved;
        return false;
    }
    errno = EEXIST;
    return false;
}

bool takeshot(const char *program, const uint8_t *pixels, const uint8_t dac[256][3], std::string *path,
              std::string *err)
{
    int first = 0;
    for (const std::string &dir : shotdirs()) {
        errno = 0;
        if (saveshot(dir, program, pixels, dac, path))
            return true;
        const int error = errno ? errno : EIO;
        if (dir.empty())
            first = error;
        *err = "cannot save the picture in " + describe("", first);
        if (!dir.empty())
            *err += " nor in " + describe(dir, error);
    }
    return false;
}
