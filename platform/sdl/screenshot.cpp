/*
 * Finds a folder and an unused numbered name for a screenshot or recording, then writes the
 * picture or hands the open stream to the recorder. takeshot and openrecording share one path:
 * trydirs runs an attempt in the folders of shotdirs, in order, and opennumbered creates the file
 * there. Failures travel through errno, so cleanup steps put its value back, until trydirs or
 * recordstop turns it into text for the user. A recording begun by recordstart keeps its stream
 * open until recordstop closes it.
 */
#include "screenshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>
#else
#include <pwd.h>
#endif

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

#ifdef _WIN32
constexpr char SEP = '\\';
// Never through a text-mode translation of line ends.
constexpr int CREATEFLAGS = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;

std::string homedir()
{
    const char *profile = std::getenv("USERPROFILE");
    return profile ? profile : "";
}

// The user's Pictures folder, wherever it was moved, then the profile.
std::vector<std::string> userdirs(const std::string &home)
{
    std::vector<std::string> dirs;
    wchar_t *wide = nullptr;
    char path[MAX_PATH];
    // The path is converted to the ANSI code page because the files are later opened by narrow
    // names. If either call fails, the profile folder still follows.
    if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &wide) == S_OK &&
        WideCharToMultiByte(CP_ACP, 0, wide, -1, path, MAX_PATH, nullptr, nullptr) > 0)
        dirs.push_back(path);
    // The shell's string is the caller's to free, whether or not the call succeeded; a null
    // pointer is allowed.
    CoTaskMemFree(wide);
    dirs.push_back(home);
    return dirs;
}

// A program started from Explorer runs in its own folder, not the profile.
bool athome(const std::string &)
{
    return false;
}
#else
constexpr char SEP = '/';
// O_EXCL makes creation fail with EEXIST when the name is taken, so an existing picture is not
// overwritten; opennumbered relies on that error to move on.
constexpr int CREATEFLAGS = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

std::string homedir()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    // Without a usable HOME, the password database is asked. An empty result means no home is
    // known.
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
        // A line shorter than the key already fails the comparison, so back() is not reached on an
        // empty line.
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // Trailing slashes go so that equal folders compare equal in shotdirs: "$HOME/" becomes
        // the home folder itself, which is then listed once.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        return value[0] == '/' ? value : "";
    }
    return "";
}

// The user's pictures folder, ~/Pictures, and the home folder.
std::vector<std::string> userdirs(const std::string &home)
{
    return {xdgpictures(home), home.empty() ? "" : home + "/Pictures", home};
}

// Whether the current folder is the home folder, as it is for a program
// started from the desktop's menu: its pictures go to the pictures folder.
bool athome(const std::string &home)
{
    struct stat here, at;
    // Device and inode identify the folder itself, so a symbolic link or another spelling of the
    // path still matches.
    return !home.empty() && stat(".", &here) == 0 && stat(home.c_str(), &at) == 0 && here.st_dev == at.st_dev &&
           here.st_ino == at.st_ino;
}
#endif

// The number of a name PROGRAM-NNNN.ext, or 0.
long shotnumber(const char *name, const std::string &prefix, const char *ext)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char *digits = name + prefix.size();
    std::size_t n = 0;
    while (digits[n] >= '0' && digits[n] <= '9')
        n++;
    // At most nine digits keep the value within a 32-bit long. With the prefix "fintrail-" and
    // ".png", fintrail-0012.png gives 12, while fintrail-12.png and fintrail-0012.png.bak give 0.
    if (n < 4 || n > 9 || std::strcmp(digits + n, ext) != 0)
        return 0;
    return std::strtol(digits, nullptr, 10);
}

// False, with errno from opendir, when the folder cannot be read. A folder without matching names
// gives 0, so numbering starts at 0001.
bool highestshot(const std::string &dir, const std::string &prefix, const char *ext, long *highest)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    *highest = 0;
    while (const dirent *e = readdir(d)) {
        const long n = shotnumber(e->d_name, prefix, ext);
        if (n > *highest)
            *highest = n;
    }
    closedir(d);
    return true;
}

// Takes over fd: it is closed on every return, directly or through fclose.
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
    bool ok = palpng(f, pixels, SCREENW, SCREENH, pal, 256);
    const int saved = errno;
    // fclose stands first so that it runs even after a failed write; it also reports data that
    // could not be written at the end.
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

// Folders in the order they are tried, without duplicates; "" stands for the current folder, and
// empty entries from userdirs are dropped.
std::vector<std::string> shotdirs()
{
    const std::string home = homedir();
    std::vector<std::string> dirs;
    if (!athome(home))
        dirs.push_back("");
    for (const std::string &d : userdirs(home)) {
        bool known = d.empty();
        for (const std::string &k : dirs)
            known = known || k == d;
        if (!known)
            dirs.push_back(d);
    }
    return dirs;
}

// Returns a descriptor the caller must close, or -1 with errno set. On success *path names the new
// file.
int opennumbered(const std::string &dir, const char *program, const char *ext, std::string *path)
{
    const std::string prefix = std::string(program) + "-";
    long n;
    if (!highestshot(dir, prefix, ext, &n))
        return -1;
    for (int tries = 0; tries < TRIES; tries++) {
        char name[32];
        // Counting goes on from the highest number found, and gaps are not filled: with 0003 and
        // 0041 present, the next is 0042. After 9999 the name simply grows to five digits.
        std::snprintf(name, sizeof name, "%04ld%s", ++n, ext);
        *path = (dir.empty() ? "" : dir + SEP) + prefix + name;
        const int fd = open(path->c_str(), CREATEFLAGS, 0666);
        // Only a taken name is worth another number; an error such as a missing permission would
        // repeat, so it goes back at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool saveshot(const std::string &dir, const char *program, const uint8_t *pixels, const uint8_t dac[256][3],
              std::string *path)
{
    const int fd = opennumbered(dir, program, ".png", path);
    if (fd < 0)
        return false;
    if (writeshot(fd, pixels, dac))
        return true;
    const int saved = errno;
    // A partly written picture is removed. unlink may change errno, so the cause of the failure is
    // put back for trydirs.
    unlink(path->c_str());
    errno = saved;
    return false;
}

// Tries `attempt` in each of shotdirs() until one works; false with err
// naming where it was tried and why it failed, after `what`.
template <typename fn> bool trydirs(const char *what, std::string *err, fn attempt)
{
    std::string first;
    for (const std::string &dir : shotdirs()) {
        // Cleared so that a value left by an earlier folder is not reported for this one; EIO
        // stands in when an attempt fails without setting it.
        errno = 0;
        if (attempt(dir))
            return true;
        const std::string here = describe(dir, errno ? errno : EIO);
        *err = std::string(what) + " in " + (first.empty() ? here : first + " nor in " + here);
        // Kept so that a later message can join both, as in "in the current folder (Permission
        // denied) nor in /home/x (...)". *err may therefore hold text even when a later folder
        // succeeds.
        if (first.empty())
            first = here;
    }
    return false;
}

bool takeshot(const char *program, const uint8_t *pixels, const uint8_t dac[256][3], std::string *path,
              std::string *err)
{
    return trydirs("cannot save the picture", err,
                   [&](const std::string &dir) { return saveshot(dir, program, pixels, dac, path); });
}

std::FILE *openrecording(const char *program, std::string *path, std::string *err)
{
    std::FILE *fp = nullptr;
    // The result is not needed: fp stays null unless an attempt succeeded.
    trydirs("cannot start a recording", err, [&](const std::string &dir) {
        const int fd = opennumbered(dir, program, ".gif", path);
        fp = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (fd >= 0 && !fp) {
            const int saved = errno;
            // When fdopen fails the descriptor still belongs to this code, so it is closed and the
            // empty file removed before the next folder is tried.
            close(fd);
            unlink(path->c_str());
            errno = saved;
        }
        return fp != nullptr;
    });
    return fp;
}

bool recordstart(liverectype *rec, const char *program, std::string *path, const uint8_t *pixels,
                 const uint8_t dac[256][3], double now, std::string *news)
{
    // news doubles as the error text here; on success it is overwritten below, along with any
    // failure noted for an earlier folder.
    std::FILE *fp = openrecording(program, path, news);
    if (!fp)
        return false;
    recstart(rec, fp, now);
    // The picture now on screen is handed over at once, with the same time as the start.
    recshown(rec, pixels, dac, now);
    *news = "recording " + *path + " (F9 stops)";
    return true;
}

void recordstop(liverectype *rec, const std::string &path, double now, std::string *news)
{
    // recstop must come before fclose, while the stream is still open. The file is closed whatever
    // recstop returns, and the pointer cleared so that the closed stream is not used again.
    bool ok = recstop(rec, now);
    const int error = errno;
    ok = std::fclose(rec->gif.fp) == 0 && ok;
    rec->gif.fp = nullptr;
    if (ok) {
        *news = "saved the recording as " + path + ", " + std::to_string(rec->frames) + " frames";
        return;
    }
    // A recording that could not be finished is deleted, not left behind incomplete; its errno was
    // kept before fclose and unlink could change it.
    unlink(path.c_str());
    *news = "cannot write the recording " + path + ": " + std::strerror(error ? error : EIO);
}
