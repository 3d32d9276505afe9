// runcheck - a DOS helper of the DOSBox tests: runs a program the way a
// test needs and writes what came of it.
//
//   RUNCHECK [/M] KB PROGRAM
// KB above 0 keeps all memory but KB kilobytes to itself while PROGRAM
// runs; /M points the mouse driver's vector at a bare IRET (as on a PC
// without a driver). The program's standard output and error go to
// OUTPUT.TXT; RESULT.TXT gets one line: "status S mode M screen kept" (or
// "changed"): its exit status, the video mode after it, and whether a mark
// put on the text screen before it is still there (any mode switch clears
// the screen).
#include <cstdio>
#include <cstring>

#include "dos.h"

namespace {

constexpr uint32_t TEXTSCREEN = 0xb8000;

uint16_t dos(uint16_t ax, uint32_t bx = 0, uint32_t cx = 0, const void *dx = nullptr, uint16_t *carry = nullptr)
{
    regstype r = regsfor(ax);
    r.bx = bx;
    r.cx = cx;
    if (dx) {
        r.ds = farseg(dx);
        r.dx = faroff(dx);
    }
    dosint(0x21, &r);
    if (carry)
        *carry = r.flags & CARRY;
    return static_cast<uint16_t>(r.ax);
}

// Keeps all but kb kilobytes of the free memory.
void hold(uint32_t kb)
{
    regstype r = regsfor(0x4800);
    r.bx = 0xffff;
    dosint(0x21, &r); // fails, with the largest free block in BX
    const uint32_t largest = r.bx & 0xffff, keep = kb * 64;
    if (largest > keep)
        dos(0x4800, largest - keep);
}

struct execblock {
    uint16_t env, tailoff, tailseg, fcb1off, fcb1seg, fcb2off, fcb2seg;
} __attribute__((packed));

} // namespace

int main()
{
    // The command tail: length at 80h of the program segment prefix.
    char args[128] = {};
    const auto *psp = static_cast<const char *>(pointer(static_cast<uint32_t>(codeseg()) << 4));
    std::memcpy(args, psp + 0x81, static_cast<unsigned char>(psp[0x80]));
    char *p = args;
    bool nomouse = false;
    while (*p == ' ')
        p++;
    if (p[0] == '/' && (p[1] == 'M' || p[1] == 'm')) {
        nomouse = true;
        p += 2;
    }
    uint32_t kb = 0;
    while (*p == ' ')
        p++;
    while (*p >= '0' && *p <= '9')
        kb = kb * 10 + static_cast<uint32_t>(*p++ - '0');
    while (*p == ' ')
        p++;
    char *prog = p;
    while (*p && *p != ' ' && *p != '\r')
        p++;
    *p = 0;

    uint16_t failed;
    const uint16_t out = dos(0x3c00, 0, 0, "OUTPUT.TXT", &failed);
    if (failed)
        return 2;
    const uint16_t saved1 = dos(0x4500, 1), saved2 = dos(0x4500, 2);
    dos(0x4600, out, 1);
    dos(0x4600, out, 2);

    const regstype vec = [] {
        regstype r = regsfor(0x3533);
        dosint(0x21, &r);
        return r;
    }();
    static const unsigned char iret = 0xcf;
    if (nomouse) {
        regstype r = regsfor(0x2533);
        r.ds = farseg(&iret);
        r.dx = faroff(&iret);
        dosint(0x21, &r);
    }
    auto *screen = static_cast<volatile uint8_t *>(pointer(TEXTSCREEN));
    screen[0] = '#';
    screen[1] = 0x4e;
    if (kb > 0)
        hold(kb);

    static char tail[] = "\0\r";
    execblock blk = {0, faroff(tail), farseg(tail), 0x5c, codeseg(), 0x6c, codeseg()};
    regstype r = regsfor(0x4b00);
    r.ds = farseg(prog);
    r.dx = faroff(prog);
    r.es = farseg(&blk);
    r.bx = faroff(&blk);
    dosint(0x21, &r);
    const bool ran = !(r.flags & CARRY);
    const uint16_t status = ran ? dos(0x4d00) & 0xff : 0x100 + (r.ax & 0xff);

    if (nomouse) {
        regstype v = regsfor(0x2533);
        v.ds = vec.es;
        v.dx = vec.bx;
        dosint(0x21, &v);
    }
    regstype m = regsfor(0x0f00);
    dosint(0x10, &m);
    const bool kept = screen[0] == '#' && screen[1] == 0x4e;
    dos(0x4600, saved1, 1);
    dos(0x4600, saved2, 2);
    dos(0x3e00, out);

    char line[64];
    const int n = std::snprintf(line, sizeof line, "status %u mode %u screen %s\r\n", status, m.ax & 0xff,
                                kept ? "kept" : "changed");
    const uint16_t res = dos(0x3c00, 0, 0, "RESULT.TXT", &failed);
    if (failed)
        return 2;
    dos(0x4000, res, static_cast<uint32_t>(n), line);
    dos(0x3e00, res);
    return 0;
}
