#include "outfile.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool outopen(outfile *out, const char *dest)
{
    out->dest = dest;
    out->tmp = out->dest + ".XXXXXX";
    const int fd = mkstemp(&out->tmp[0]);
    if (fd < 0)
        return false;
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out->fp = fdopen(fd, "wb");
    if (!out->fp) {
        const int e = errno;
        close(fd);
        unlink(out->tmp.c_str());
        errno = e;
        return false;
    }
    return true;
}

bool outcommit(outfile *out)
{
    errno = 0;
    bool ok = std::fflush(out->fp) == 0 && !std::ferror(out->fp);
    int e = errno ? errno : EIO;
    if (std::fclose(out->fp) != 0 && ok) {
        ok = false;
        e = errno;
    }
    out->fp = nullptr;
    if (ok && std::rename(out->tmp.c_str(), out->dest.c_str()) == 0)
        return true;
    if (ok)
        e = errno;
    unlink(out->tmp.c_str());
    errno = e;
    return false;
}

void outdrop(outfile *out)
{
    if (!out->fp)
        return;
    std::fclose(out->fp);
    out->fp = nullptr;
    unlink(out->tmp.c_str());
}
