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
// none. Written only with the signals held off.
char pending[PATH_MAX];

// Every signal whose default action ends the process.
const int fatal[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                     SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                     SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS};
struct sigaction before[NSIG]; // each signal's action before ours

bool isfault(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
}

void onsignal(int sig, siginfo_t *info, void *)
{
    if (pending[0])
        unlink(pending);
    sigaction(sig, &before[sig], nullptr);
    // A fault the processor raised recurs when the handler returns and
    // meets the earlier action; any other signal is raised again, and
    // delivered, now fatal, once the handler returns.
    if (!isfault(sig) || info->si_code <= 0)
        raise(sig);
}

void onexit()
{
    if (pending[0])
        unlink(pending);
}

void catchsignal(int sig)
{
    struct sigaction act = {};
    act.sa_sigaction = onsignal;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, &before[sig]);
    if (before[sig].sa_handler == SIG_IGN) // as under nohup: stay ignored
        sigaction(sig, &before[sig], nullptr);
}

void watchsignals()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::atexit(onexit);
    for (const int sig : fatal)
        catchsignal(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        catchsignal(sig);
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

// Holds off every signal while the pending name and the file system
// disagree, or while a file is being rewritten in place; lets them in
// again. (A fault the processor raises is delivered all the same.)
sigset_t held; // the mask before holdsignals(true)

void holdsignals(bool hold)
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(hold ? SIG_BLOCK : SIG_SETMASK, hold ? &all : &held, hold ? &held : nullptr);
}

// The bytes of buf written to fd, at offset `at` of the file (at its
// current offset when at < 0), all n unless an error stops it; errno is
// set when fewer.
std::size_t writeall(int fd, const char *buf, std::size_t n, off_t at = -1)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w =
            at < 0 ? write(fd, buf + done, n - done) : pwrite(fd, buf + done, n - done, at + static_cast<off_t>(done));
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

// The folder part of path, "" or ending in '/'.
std::string folderof(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The descriptor of this process that path names (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N and the like: a number in this process's descriptor
// folder), or -1.
int descriptorof(const std::string &path)
{
    const std::string folder = folderof(path), base = path.substr(folder.size());
    if (base.empty() || base.size() > 9 || base.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    char real[PATH_MAX];
    if (!realpath(folder.empty() ? "." : folder.c_str(), real))
        return -1;
    const std::string pid = std::to_string(getpid()), mine = "/proc/" + pid;
    return real == mine + "/fd" || real == mine + "/task/" + pid + "/fd" ? std::atoi(base.c_str()) : -1;
}

// Whether the link may be followed: in a sticky folder that anyone may
// write to, only a link of the user's own or of the folder's owner, as
// the kernel follows links there, so that another user's link cannot
// turn the write onto a file of the user's. false with errno set.
bool mayfollow(const std::string &path, const struct stat &link)
{
    const std::string folder = folderof(path);
    struct stat st;
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return false;
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    if (!shared || link.st_uid == geteuid() || link.st_uid == st.st_uid)
        return true;
    errno = EACCES;
    return false;
}

// path with every symbolic link of its last part followed; a link to a
// missing file gives the missing file. *fd is the descriptor of this
// process the name comes to, if it does, else -1.
bool followlinks(std::string *path, int *fd)
{
    for (int hops = 0; hops < MAXLINKS; hops++) {
        *fd = descriptorof(*path);
        struct stat st;
        if (*fd >= 0 || lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (!mayfollow(*path, st))
            return false;
        char link[PATH_MAX];
        const ssize_t n = readlink(path->c_str(), link, sizeof link);
        if (n < 0)
            return false;
        if (n == sizeof link) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string to(link, static_cast<std::size_t>(n));
        *path = to[0] == '/' ? to : folderof(*path) + to;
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

std::string tmpfolder()
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/";
}

// Removes the temporary file; with the signals held off.
void forget(outfile *out)
{
    unlink(out->tmp.c_str());
    pending[0] = 0;
}

void removetemp(outfile *out)
{
    holdsignals(true);
    forget(out);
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

// Room in fd for size bytes, so that writing them cannot run out of
// space halfway; false with errno set and the file as it was.
bool makeroom(int fd, off_t size)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    if (size <= st.st_size)
        return true;
    const int e = posix_fallocate(fd, 0, size);
    if (e == 0)
        return true;
    const int undone = ftruncate(fd, st.st_size); // a part made before the failure
    (void)undone;                                 // failing either way
    errno = e;
    return false;
}

// The temporary file's content copied over target's, at their offsets:
// the old content stays until the room for the new is made. Called with
// the signals held off, so that no signal stops the copy halfway.
bool copyinto(const outfile *out)
{
    const int from = open(out->tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    const int to = open(out->target.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat st;
    bool ok = to >= 0 && fstat(from, &st) == 0 && makeroom(to, st.st_size);
    char buf[65536];
    off_t at = 0;
    for (ssize_t n; ok && (n = read(from, buf, sizeof buf)) != 0; at += n)
        ok = n > 0 && writeall(to, buf, static_cast<std::size_t>(n), at) == static_cast<std::size_t>(n);
    ok = ok && ftruncate(to, st.st_size) == 0;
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
    holdsignals(true);
    const bool ok = out->copyback ? copyinto(out) : std::rename(out->tmp.c_str(), out->target.c_str()) == 0;
    const int e = errno;
    if (ok && !out->copyback)
        pending[0] = 0;
    else
        forget(out);
    holdsignals(false);
    errno = e;
    return ok;
}

// Writes through descriptor fd as it stands (its offset, its O_APPEND).
bool through(outfile *out, int fd)
{
    out->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return out->fd >= 0 && openstream(out);
}

bool openout(outfile *out, const char *dest)
{
    if (!std::strcmp(dest, "-"))
        return through(out, STDOUT_FILENO);
    out->target = dest;
    if (out->target.empty()) {
        errno = ENOENT;
        return false;
    }
    int fd = -1;
    if (!followlinks(&out->target, &fd))
        return false;
    if (fd >= 0)
        return through(out, fd);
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
    // A file the user may not write is not replaced, as the shell and cp
    // refuse it too.
    if (exists && faccessat(AT_FDCWD, out->target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    // A file in a folder one may not add to: its new content is made in
    // the temporary folder and copied in.
    const bool beside = maketemp(out, folderof(out->target));
    if (!beside && (errno != EACCES || !exists))
        return false;
    if (!beside && !maketemp(out, tmpfolder())) {
        out->failed = tmpfolder();
        return false;
    }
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

} // namespace

bool outopen(outfile *out, const char *dest)
{
    *out = outfile();
    if (openout(out, dest))
        return true;
    out->err = errno;
    return false;
}

std::string outfault(const outfile &out, const char *dest)
{
    const std::string why = std::strerror(out.err);
    const std::string name = std::strcmp(dest, "-") ? dest : "standard output";
    if (out.failed.empty())
        return name + ": " + why;
    return out.failed + ": " + why + " (the temporary folder, as the folder of " + name + " takes no new file)";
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
