// dospath.cpp - the DOS check build's mouse: instead of the driver, a path
// file that the command line names, followed as trailrec follows it.
//
//   FINTRAIL PATH.TXT      writes FRAMES.TXT: one line a frame, the CRC-32
//                          of video memory after it (8 lower-case hex
//                          digits), the lines `trailrec --crc` writes
//   FINTRAIL PATH.TXT /T   writes TIME.TXT instead: "frames F ticks T", the
//                          BIOS clock's ticks (18.2 a second) the frames
//                          took, with no checksums computed
// The path file holds lines "x y [buttons]" in screen pixels; blank lines
// and everything from a '#' are skipped. Each line is one frame, as with
// trailrec --step 0 (nothing joins the points). Each frame sees its sample: the
// button test that starts it and its position reads all answer it; the
// path ends before its first sample with a button down, or at its end,
// with a press and a release as a user's. A file that cannot be read or
// holds a bad line is reported in one line before anything is drawn (exit
// status 1); a result file that cannot be written ends the run early, so
// that it is short.
//
// The program's frame is known from pathreads (the status reads one frame
// makes, the program's <name>reads), which the check build defines.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crc32.h"
#include "dos.h"
#include "platform.h"

int pathreads(int16_t px, int16_t py, int16_t x, int16_t y);

namespace {

// Reads the programs may make after the press (the wait for the release);
// beyond them the program is stuck.
constexpr long ENDREADS = 1000;
// Every program first reads x and y and the buttons once (programs.h).
constexpr long STARTREADS = 3;
constexpr uint32_t BIOSTICKS = 0x46c;

struct sampletype {
    int16_t x, y;
    uint16_t buttons;
};

struct pathstate {
    char name[128];
    bool timing;
    std::FILE *in;
    long line;
    uint16_t out;       // FRAMES.TXT or TIME.TXT
    sampletype cur;     // the sample every read answers now
    sampletype next;    // the sample after it, once read
    bool more;          // next holds a sample (false: the path ended)
    long reads;         // status reads so far
    long nexttest;      // read number of the next button test
    long frame;         // the frames begun
    long endread;       // the read that pressed, or -1
    uint32_t firsttick; // the BIOS clock at the first frame's test
};

pathstate path;

[[noreturn]] void fail(const char *what)
{
    std::printf("%s:%ld: %s\n", path.name, path.line, what);
    std::exit(1);
}

// The command tail in the program segment prefix (its length, then the
// text): the path file's name, then /T or nothing.
void readcommand()
{
    const auto *tail = static_cast<const char *>(pointer((static_cast<uint32_t>(codeseg()) << 4) + 0x80));
    const char *p = tail + 1, *end = p + static_cast<uint8_t>(tail[0]);
    std::size_t len = 0;
    while (p < end && *p == ' ')
        p++;
    for (; p < end && *p != ' ' && len + 1 < sizeof path.name; p++)
        path.name[len++] = *p;
    while (p < end && *p == ' ')
        p++;
    path.timing = end - p >= 2 && p[0] == '/' && (p[1] | 0x20) == 't';
    if (len == 0 || end - p != (path.timing ? 2 : 0)) {
        std::puts("usage: PROGRAM PATH.TXT [/T]");
        std::exit(1);
    }
}

// A decimal number with an optional sign at *p, which moves past it; false
// when there is none.
bool number(const char *&p, long *v)
{
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return false;
    long n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        n = n > 100000 ? n : n * 10 + (*p - '0');
    *v = minus ? -n : n;
    return true;
}

// The sample of one line's text (blanks squeezed to one space, no '#'
// part); false for a line that holds none, failing on a malformed one.
bool parse(const char *text, sampletype *s)
{
    long v[3] = {0, 0, 0};
    int got = 0;
    const char *p = text;
    while (got < 3) {
        if (*p == ' ')
            p++;
        if (!number(p, &v[got]))
            break;
        got++;
    }
    if (*p == ' ')
        p++;
    if (got == 0 && *p == 0)
        return false;
    if (got < 2 || *p != 0 || v[0] < 0 || v[0] >= SCREENW || v[1] < 0 || v[1] >= SCREENH || v[2] < 0 || v[2] > 0xffff)
        fail("expected \"x y [buttons]\" with x 0..319, y 0..199");
    *s = {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<uint16_t>(v[2])};
    return true;
}

// The file's next sample; false at its end.
bool readsample(sampletype *s)
{
    char text[84];
    for (;;) {
        std::size_t len = 0;
        bool comment = false;
        int c;
        path.line++;
        while ((c = std::fgetc(path.in)) != EOF && c != '\n') {
            comment = comment || c == '#';
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
            if (comment || (blank && (len == 0 || text[len - 1] == ' ')))
                continue;
            if (len + 2 > sizeof text)
                fail("expected \"x y [buttons]\" with x 0..319, y 0..199");
            text[len++] = blank ? ' ' : c == 0 ? '?' : static_cast<char>(c);
        }
        text[len] = 0;
        if (parse(text, s))
            return true;
        if (c == EOF)
            return false;
    }
}

void openpath()
{
    path.in = std::fopen(path.name, "rb");
    path.line = 0;
    if (!path.in)
        fail(std::strerror(errno));
}

// Before main: the whole file read once, so that a bad line is reported
// before the screen changes.
struct checkpath {
    checkpath()
    {
        readcommand();
        openpath();
        sampletype s;
        if (!readsample(&s))
            fail("no samples");
        while (readsample(&s))
            ;
        std::fclose(path.in);
        path.in = nullptr;
    }
} checked;

// Creates the result file, failing as a bad path file does.
void create(const char *name)
{
    regstype r = regsfor(0x3c00);
    r.cx = 0;
    r.ds = farseg(name);
    r.dx = faroff(name);
    dosint(0x21, &r);
    if (r.flags & CARRY) {
        path.line = 0;
        fail("cannot create the result file");
    }
    path.out = static_cast<uint16_t>(r.ax);
}

bool put(const char *text)
{
    regstype r = regsfor(0x4000);
    const std::size_t n = std::strlen(text);
    r.bx = path.out;
    r.cx = static_cast<uint32_t>(n);
    r.ds = farseg(text);
    r.dx = faroff(text);
    dosint(0x21, &r);
    return !(r.flags & CARRY) && (r.ax & 0xffff) == n;
}

void closeout()
{
    regstype r = regsfor(0x3e00);
    r.bx = path.out;
    dosint(0x21, &r);
}

uint32_t ticks()
{
    return *static_cast<const volatile uint32_t *>(pointer(BIOSTICKS));
}

// At a button test: the frame before it is on the screen.
bool shown()
{
    if (path.timing)
        return true;
    char text[10];
    const uint32_t crc = crc32(vga_memory(), SCREENSIZE);
    for (int i = 0; i < 8; i++)
        text[i] = "0123456789abcdef"[(crc >> (28 - 4 * i)) & 15];
    text[8] = '\n';
    text[9] = 0;
    return put(text);
}

void finish()
{
    char text[60];
    if (path.timing) {
        std::snprintf(text, sizeof text, "frames %ld ticks %lu\n", path.frame,
                      static_cast<unsigned long>(ticks() - path.firsttick));
        put(text);
    }
    closeout();
    std::fclose(path.in);
}

} // namespace

void mouse_reset()
{
    // Only the first reset starts the path.
    if (path.in)
        return;
    openpath();
    create(path.timing ? "TIME.TXT" : "FRAMES.TXT");
    readsample(&path.cur);
    path.next = path.cur;
    path.more = true;
    path.nexttest = STARTREADS;
    path.endread = -1;
}

mousestate mouse_status()
{
    const long read = path.reads++;
    const mousestate released = {0, static_cast<int16_t>(2 * path.cur.x), path.cur.y};
    if (path.endread >= 0) {
        if (read > path.endread + ENDREADS) {
            std::puts("The program kept running after the press.");
            std::exit(1);
        }
        return released;
    }
    if (read != path.nexttest)
        return released;
    if (path.frame == 0)
        path.firsttick = ticks();
    const bool ok = path.frame == 0 || shown();
    // The sample of this frame: the first frame keeps the first sample.
    if (path.frame > 0)
        path.more = readsample(&path.next);
    if (!ok || !path.more || path.next.buttons) {
        path.endread = read;
        finish();
        return {1, released.x, released.y};
    }
    path.nexttest = read + pathreads(path.cur.x, path.cur.y, path.next.x, path.next.y);
    path.cur = path.next;
    path.frame++;
    return {0, static_cast<int16_t>(2 * path.cur.x), path.cur.y};
}
