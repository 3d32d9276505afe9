#include "outfile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MAXLINKS = 40; // as the kernel's limit for one lookup

// The temporary file to remove when the process ends early; empty when
// none. Written only with the signals below blocked.
char pending[PATH_MAX];
const int caught[] = {SIGINT, SIGTERM, SIGHUP};

void onsignal(int sig)
{
    if (pending[0])
        unlink(pending);
    std::signal(sig, SIG_DFL);
    raise(sig); // delivered, now fatal, once the handler returns
}

void onexit()
{
    if (pending[0])
        unlink(pending);
}

void watchsignals()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::atexit(onexit);
    for (const int sig : caught) {
        struct sigaction act = {}, old = {};
        act.sa_handler = onsignal;
        sigemptyset(&act.sa_mask);
        sigaction(sig, &act, &old);
        if (old.sa_handler == SIG_IGN) // as under nohup: stay ignored
            sigaction(sig, &old, nullptr);
    }
}

char memline[64]; // "<tool>: out of memory\n"
int memfd = STDERR_FILENO;

// Allocates nothing: even an exception object may not fit, so the failure
// is not thrown. The exit handlers remove the temporary file.
[[noreturn]] void nomemory()
{
    static bool leaving = false;
    if (leaving) // an exit handler ran out as well
        std::_Exit(1);
    leaving = true;
    const ssize_t said = write(memfd, memline, std::strlen(memline));
    (void)said; // ending either way
    std::exit(1);
}

// Blocks the caught signals while the pending name and the file system
// disagree; unblocks them again.
void holdsignals(bool hold)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : caught)
        sigaddset(&set, sig);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// The bytes of buf written to fd, all n unless an error stops it; errno
// is set when fewer.
std::size_t writeall(int fd, const char *buf, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, buf + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    return done;
}

ssize_t cookiewrite(void *cookie, const char *buf, std::size_t n)
{
    auto *out = static_cast<outfile *>(cookie);
    const std::size_t done = writeall(out->fd, buf, n);
    if (done < n && !out->err)
        out->err = errno;
    return static_cast<ssize_t>(done);
}

int cookieclose(void *cookie)
{
    auto *out = static_cast<outfile *>(cookie);
    if (close(out->fd) != 0 && !out->err)
        out->err = errno;
    out->fd = -1;
    return out->err ? -1 : 0;
}

// A stream over out->fd that keeps the first write error in out->err.
bool openstream(outfile *out)
{
    const cookie_io_functions_t io = {nullptr, cookiewrite, nullptr, cookieclose};
    out->fp = fopencookie(out, "w", io);
    if (out->fp)
        return true;
    const int e = errno;
    close(out->fd);
    out->fd = -1;
    errno = e;
    return false;
}

// path with every symbolic link of its last part followed; a link to a
// missing file gives the missing file.
bool followlinks(std::string *path)
{
    for (int hops = 0; hops < MAXLINKS; hops++) {
        struct stat st;
        if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t n = readlink(path->c_str(), link, sizeof link);
        if (n < 0)
            return false;
        if (n == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string to(link, static_cast<std::size_t>(n));
        const std::size_t slash = path->rfind('/');
        *path = to[0] == '/' || slash == std::string::npos ? to : path->substr(0, slash + 1) + to;
    }
    errno = ELOOP;
    return false;
}

// A new temporary file in folder ("" or ending in '/') named after
// out->target, its name cut so that it is no longer than any name the
// folder takes.
bool maketemp(outfile *out, const std::string &folder)
{
    const std::size_t slash = out->target.rfind('/');
    const std::string base = out->target.substr(slash == std::string::npos ? 0 : slash + 1, NAME_MAX - 7);
    out->tmp = folder + base + ".XXXXXX";
    if (out->tmp.size() >= sizeof pending) {
        errno = ENAMETOOLONG;
        return false;
    }
    watchsignals();
    holdsignals(true);
    out->fd = mkstemp(&out->tmp[0]);
    const int e = errno;
    if (out->fd >= 0)
        std::memcpy(pending, out->tmp.c_str(), out->tmp.size() + 1);
    holdsignals(false);
    errno = e;
    return out->fd >= 0;
}

// The folder part of path, "" or ending in '/'.
std::string folderof(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string tmpfolder()
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/";
}

void removetemp(outfile *out)
{
    holdsignals(true);
    unlink(out->tmp.c_str());
    pending[0] = 0;
    holdsignals(false);
}

// Gives the temporary file the mode and owner of the file it replaces;
// when the owner cannot be kept (only root can give a file away), the
// content is copied into the existing file instead.
void keepowner(outfile *out, const struct stat &st)
{
    out->copyback = st.st_nlink > 1;
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(out->fd, st.st_uid, st.st_gid) != 0)
        out->copyback = true;
    fchmod(out->fd, st.st_mode & 07777);
}

// The temporary file's content copied over target's.
bool copyinto(const outfile *out)
{
    const int from = open(out->tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    const int to = open(out->target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = to >= 0;
    char buf[65536];
    for (ssize_t n; ok && (n = read(from, buf, sizeof buf)) != 0;)
        ok = n > 0 && writeall(to, buf, static_cast<std::size_t>(n)) == static_cast<std::size_t>(n);
    const int e = errno;
    close(from);
    if (to >= 0 && close(to) != 0 && ok)
        return false;
    errno = e;
    return ok;
}

// Puts the finished temporary file in place; false with errno set.
bool place(outfile *out)
{
    if (out->copyback) {
        const bool ok = copyinto(out);
        const int e = errno;
        removetemp(out);
        errno = e;
        return ok;
    }
    holdsignals(true);
    const bool ok = std::rename(out->tmp.c_str(), out->target.c_str()) == 0;
    const int e = errno;
    if (ok)
        pending[0] = 0;
    holdsignals(false);
    if (!ok)
        removetemp(out);
    errno = e;
    return ok;
}

} // namespace

bool outopen(outfile *out, const char *dest)
{
    *out = outfile();
    if (!std::strcmp(dest, "-")) {
        out->fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        return out->fd >= 0 && openstream(out);
    }
    out->target = dest;
    if (out->target.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!followlinks(&out->target))
        return false;
    struct stat st;
    const bool exists = stat(out->target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if ((exists && S_ISDIR(st.st_mode)) || out->target.back() == '/') {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        out->fd = open(out->target.c_str(), O_WRONLY | O_CLOEXEC);
        return out->fd >= 0 && openstream(out);
    }
    // A file one may write in a folder one may not add to: its new content
    // is made in the temporary folder and copied in.
    const bool beside = maketemp(out, folderof(out->target));
    if (!beside && !(errno == EACCES && exists && access(out->target.c_str(), W_OK) == 0 && maketemp(out, tmpfolder())))
        return false;
    if (exists) {
        keepowner(out, st);
        out->copyback |= !beside;
    } else {
        // mkstemp makes the file private; give it the mode a plain create would.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(out->fd, 0666 & ~mask);
    }
    if (openstream(out))
        return true;
    const int e = errno;
    removetemp(out);
    errno = e;
    return false;
}

bool outcommit(outfile *out)
{
    if (std::fflush(out->fp) != 0 && !out->err)
        out->err = errno ? errno : EIO;
    if (std::ferror(out->fp) && !out->err)
        out->err = EIO;
    std::fclose(out->fp);
    out->fp = nullptr;
    if (out->tmp.empty() || out->err) {
        if (!out->tmp.empty())
            removetemp(out);
        errno = out->err;
        return !out->err;
    }
    if (place(out))
        return true;
    out->err = errno;
    return false;
}

void outdrop(outfile *out)
{
    if (out->fp)
        std::fclose(out->fp);
    out->fp = nullptr;
    if (!out->tmp.empty())
        removetemp(out);
}

void watchmemory(const char *tool)
{
    std::snprintf(memline, sizeof memline, "%s: out of memory\n", tool);
    // A copy of standard error, which a run may silence for a while.
    const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0)
        memfd = fd;
    std::set_new_handler(nomemory);
}
