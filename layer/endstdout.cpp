#include "endstdout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int endstdout(const char *name, int status)
{
    int e = errno; // a failed print's, when the flush finds nothing left
    if (std::fflush(stdout) != 0)
        e = errno;
    else if (!std::ferror(stdout))
        return status;
    std::fprintf(stderr, "%s: standard output: %s\n", name, std::strerror(e ? e : EIO));
    return status ? status : 1;
}
