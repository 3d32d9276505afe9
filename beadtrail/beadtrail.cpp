#include "beadtrail.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "chain.h"
#include "datafile.h"
#include "erase.h"
#include "frame.h"
#include "rotcorners.h"
#include "platform.h"
#include "rotput.h"
#include "screen.h"

uint8_t *mcgamem = vga_memory();

namespace {

Picture *refuse(const char *path, const char *why)
{
    std::fprintf(stderr, "beadtrail: cannot load \"%s\": %s\n", path, why);
    return nullptr;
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
    char path[FILEPATHMAX], why[FILEWHYMAX];
    struct stat st;
    if (!findin(name, dirs, ndirs, path, sizeof path, why, sizeof why))
        return refuse(path, why);
    if (stat(path, &st) != 0)
        return refuse(path, std::strerror(errno));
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
    if (tile && (pic[0] == 0 || pic[1] == 0)) {
        std::snprintf(why, sizeof why, "a background needs at least one pixel, this one is %d x %d", pic[0], pic[1]);
        dos_free(pic);
        return refuse(path, why);
    }
    return pic;
}

bool play()
{
    const char *dirs[DATAFOLDERS];
    const int16_t ndirs = datafolders("beadtrail", dirs);
    // Both pictures are read before the screen changes, so that a missing
    // one is reported on the screen the user is looking at.
    Picture *segpic = findpic("bead.pic", dirs, ndirs, false);
    if (!segpic)
        return false;
    Picture *backg = findpic("backg1.pic", dirs, ndirs, true);
    if (!backg) {
        dos_free(segpic);
        return false;
    }
    const uint8_t smode = csmode();
    initscrn(GRAPHICSMODE);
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
