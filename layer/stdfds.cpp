#include "stdfds.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool openstdfds()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is fd itself: the ones below are open.
        const int got = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (got < 0)
            return false;
        if (got != fd) {
            close(got);
            errno = EBADF;
            return false;
        }
    }
    return true;
}
