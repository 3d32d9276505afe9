#include "beadtrail.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "chain.h"
#include "erase.h"
#include "frame.h"
#include "rotcorners.h"
#include "platform.h"
#include "rotput.h"
#include "screen.h"

uint8_t *mcgamem = vga_memory();

namespace {

// The longest path looked at; a build for a system of short paths sets
// its own.
#ifndef BEADTRAIL_PATHMAX
#define BEADTRAIL_PATHMAX 4096
#endif
constexpr std::size_t PATHMAX = BEADTRAIL_PATHMAX;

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

Picture *refuse(const char *path, const char *why)
{
    std::fprintf(stderr, "beadtrail: cannot load \"%s\": %s\n", path, why);
    return nullptr;
}

// "the current directory, /a and /b" for the message about a missing file.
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
        const char *sep = len == 0 ? "" : left == 0 ? " and " : ", ";
        const int n =
            std::snprintf(text + len, size - len, "%s%s", sep, dirs[i][0] ? dirs[i] : "the current directory");
        len += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

} // namespace

// One frame: move the chain, refill the places the links left, draw the
// links tail first so that a link nearer the head covers the one behind
// it, and show the whole back buffer at once.
void showframe(segmenttype *segment, int16_t headx, int16_t heady, const Picture *segpic, const Picture *backg)
{
    followchain(segment, headx, heady);
    int16_t x1, y1, x2, y2;
    for (int16_t n = 1; n < numsegments; n++) {
        const segmenttype &s = segment[n];
        calcrotarea(trunc16(s.oldx), trunc16(s.oldy), segpic[0] >> 1, segpic[1] >> 1, s.oldang, 1.0f, segpic, &x1, &y1,
                    &x2, &y2);
        erase(x1, y1, x2, y2, 0, 0, backg);
    }
    for (int16_t n = numsegments - 1; n >= 1; n--) {
        const segmenttype &s = segment[n];
        rotput(trunc16(s.x), trunc16(s.y), segpic[0] >> 1, segpic[1] >> 1, s.ang, 1.0f, segpic, WRITEKEYED);
    }
    std::memcpy(mcgamem, vmem, SCREENSIZE);
}

Picture *findpic(const char *name, const char *const *dirs, int16_t ndirs, bool tile)
{
    char path[PATHMAX];
    struct stat st;
    int16_t i = 0;
    for (; i < ndirs; i++) {
        if (!dirs[i])
            continue;
        const int n = dirs[i][0] ? std::snprintf(path, sizeof path, "%s/%s", dirs[i], name)
                                 : std::snprintf(path, sizeof path, "%s", name);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof path)
            continue;
        if (stat(path, &st) == 0)
            break;
        if (errno != ENOENT && errno != ENOTDIR)
            return refuse(path, std::strerror(errno));
    }
    if (i == ndirs) {
        char where[3 * PATHMAX], why[4 * PATHMAX];
        listdirs(where, sizeof where, dirs, ndirs);
        std::snprintf(why, sizeof why, "%s (looked in %s)", std::strerror(ENOENT), where);
        return refuse(name, why);
    }
    if (!S_ISREG(st.st_mode))
        return refuse(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    if (st.st_size < 2)
        return refuse(path, "the file is shorter than its 2-byte header");
    errno = 0;
    Picture *pic = loadptrpic(path);
    if (!pic)
        return refuse(path, errno ? std::strerror(errno) : "not enough memory");
    // A short file still gives a whole picture: the loader fills in colour 0.
    const long need = picbytes(pic);
    if (st.st_size < need)
        std::fprintf(stderr, "beadtrail: warning: \"%s\" lacks %ld of its %ld bytes; their pixels are colour 0\n", path,
                     need - static_cast<long>(st.st_size), need);
    char why[96];
    if (tile && (pic[0] == 0 || pic[1] == 0)) {
        std::snprintf(why, sizeof why, "a background needs at least one pixel, this one is %d x %d", pic[0], pic[1]);
        dos_free(pic);
        return refuse(path, why);
    }
    return pic;
}

bool play()
{
    char here[PATHMAX], share[PATHMAX + 20];
    const bool known = exedir(here, sizeof here);
    // <prefix>/bin/beadtrail finds <prefix>/share/beadtrail wherever the
    // tree was installed or unpacked, before the configured data folder.
    if (known)
        std::snprintf(share, sizeof share, "%s/../share/beadtrail", here);
    const char *const dirs[] = {"", known ? here : nullptr, known ? share : nullptr, BEADTRAIL_DATADIR};
    // Both pictures are read before the screen changes, so that a missing
    // one is reported on the screen the user is looking at.
    Picture *segpic = findpic("bead.pic", dirs, std::size(dirs), false);
    if (!segpic)
        return false;
    Picture *backg = findpic("backg1.pic", dirs, std::size(dirs), true);
    if (!backg) {
        dos_free(segpic);
        return false;
    }
    const uint8_t smode = csmode();
    initscrn(0x13);
    initmouse();
    const int16_t a = mousex();
    const int16_t b = mousey();
    segmenttype segment[numsegments];
    placechain(segment, a, b);
    while (buttonpressed())
        ;
    erase(0, 0, SCREENW - 1, SCREENH - 1, 0, 0, backg);
    frametype fr{};
    while (!buttonpressed()) {
        const int16_t headx = mousex();
        const int16_t heady = mousey();
        quickframe(&fr, segment, headx, heady, segpic, backg);
    }
    freeframe(&fr);
    dos_free(segpic);
    dos_free(backg);
    initscrn(static_cast<int8_t>(smode));
    while (buttonpressed())
        ;
    return true;
}

int beadtrailreads(int16_t, int16_t, int16_t, int16_t)
{
    return 3; // the button test, mousex, mousey
}

int beadtrailmain()
{
    int8_t memgood = 1;
    int status = 0;
    vmem = static_cast<uint8_t *>(dos_alloc(SCREENSIZE));
    if (vmem) {
        if (!play())
            status = 1;
        dos_free(vmem);
    } else {
        memgood = 0;
    }
    vmem = mcgamem; // never left pointing at a freed block
    if (!memgood) {
        std::printf("Insufficient memory.\n");
        status = 1;
    }
    return status;
}
