// runcheck - a DOS helper of the DOSBox tests: runs a program the way a
// test needs and writes what came of it.
//
//   RUNCHECK [/M] [/R] [/5] [/I] [/E] KB PROGRAM
// KB above 0 keeps all memory but KB kilobytes to itself while PROGRAM
// runs; /M points the mouse driver's vector at a bare IRET (as on a PC
// without a driver); /R puts mousehook (hooks.S) in front of the driver; /5
// starts PROGRAM in 80x50 text (the 8x8 font); /I makes the sound card
// raise IRQ5 every fourth clock tick while it runs (timerhook, irq5hook);
// /E sets CR0.EM, as a BIOS does on a board without a coprocessor.
// The program's standard
// output and error go to OUTPUT.TXT; RESULT.TXT gets one line:
//   status S mode M rows R screen kept vectors kept keys K ticks T dos13 D irq5 A/S range X0-X1 Y0-Y1
// its exit status, the video mode and text rows after it, whether a mark
// put on the text screen before it is still there (any mode switch clears
// the screen: "changed"), whether the vectors that programs take over
// while they run are back ("changed"), the keys left in the BIOS's
// buffer, the BIOS clock's ticks while it ran (18.2 a second), its DOS
// calls while mode 13h was set (doshook, hooks.S), with /I the IRQ5s
// asked for and those that reached int 0Dh's handler of before the
// program (0/0 without /I), and with /R the mouse
// ranges it set last ("range -" without /R or when none).
#include <cstdio>
#include <cstring>

#include "dos.h"

extern "C" uint32_t oldmouse;
extern "C" uint16_t mouseranges[4];
extern "C" void mousehook();
extern "C" uint32_t olddos, doscalls13;
extern "C" void doshook();
extern "C" uint32_t oldtimer, irq5asked, irq5seen;
extern "C" void timerhook();
extern "C" void irq5hook();

namespace {

constexpr uint32_t TEXTSCREEN = 0xb8000;
constexpr uint32_t BIOSDATA = 0x400;
const uint8_t TAKEN[] = {0x0d, 0x1b, 0x23, 0x24}; // the vectors programs take over

uint32_t getvector(uint8_t n)
{
    regstype r = regsfor(static_cast<uint16_t>(0x3500 | n));
    dosint(0x21, &r);
    return (static_cast<uint32_t>(r.es) << 16) | (r.bx & 0xffff);
}

void setvector(uint8_t n, uint32_t v)
{
    regstype r = regsfor(static_cast<uint16_t>(0x2500 | n));
    r.ds = static_cast<uint16_t>(v >> 16);
    r.dx = v & 0xffff;
    dosint(0x21, &r);
}

// A handler in this program's segment, as a vector: CS and the offset.
uint32_t vectorof(const void *p)
{
    return (static_cast<uint32_t>(codeseg()) << 16) | reinterpret_cast<uint32_t>(p);
}

uint8_t inport(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "d"(port));
    return v;
}

void outport(uint16_t port, uint8_t v)
{
    asm volatile("outb %0, %1" : : "a"(v), "d"(port));
}

// Sets or clears CR0.EM: FPU instructions trap (int 7) while it is set.
void emulation(bool on)
{
    uint16_t msw;
    asm volatile("smsw %0" : "=r"(msw));
    msw = static_cast<uint16_t>(on ? msw | 4 : msw & ~4);
    asm volatile("lmsw %0" : : "r"(msw));
}

// Waits until the BIOS clock has moved n ticks.
void waitticks(uint32_t n)
{
    const auto *clock = static_cast<const volatile uint32_t *>(pointer(0x46c));
    const uint32_t start = *clock;
    while (*clock - start < n) {
    }
}

// Reads and counts the keys waiting in the BIOS's buffer.
int drainkeys()
{
    int n = 0;
    for (;; n++) {
        regstype r = regsfor(0x0100);
        dosint(0x16, &r);
        if (r.flags & ZERO)
            return n;
        r = regsfor(0x0000);
        dosint(0x16, &r);
    }
}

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
    bool nomouse = false, hook = false, rows50 = false, irq5 = false, nofpu = false;
    for (;;) {
        while (*p == ' ')
            p++;
        if (p[0] != '/')
            break;
        nomouse |= p[1] == 'M' || p[1] == 'm';
        hook |= p[1] == 'R' || p[1] == 'r';
        rows50 |= p[1] == '5';
        irq5 |= p[1] == 'I' || p[1] == 'i';
        nofpu |= p[1] == 'E' || p[1] == 'e';
        p += 2;
    }
    uint32_t kb = 0;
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

    if (rows50) {
        regstype r = regsfor(0x1112); // the 8x8 font: 50 rows
        dosint(0x10, &r);
    }
    // IRQ5 first, so that the vector the program must put back is the
    // handler it has to pass IRQ5 on to.
    const uint32_t oldirq5 = getvector(0x0d);
    const uint8_t picmask = inport(0x21);
    if (irq5) {
        setvector(0x0d, vectorof(reinterpret_cast<const void *>(irq5hook)));
        outport(0x21, picmask & ~0x20);
        oldtimer = getvector(0x08);
        setvector(0x08, vectorof(reinterpret_cast<const void *>(timerhook)));
    }
    uint32_t taken[sizeof TAKEN];
    for (std::size_t i = 0; i < sizeof TAKEN; i++)
        taken[i] = getvector(TAKEN[i]);
    const uint32_t driver = getvector(0x33);
    static const unsigned char iret = 0xcf;
    if (nomouse)
        setvector(0x33, vectorof(&iret));
    if (hook) {
        oldmouse = driver;
        setvector(0x33, vectorof(reinterpret_cast<const void *>(mousehook)));
    }
    auto *screen = static_cast<volatile uint8_t *>(pointer(TEXTSCREEN));
    screen[0] = '#';
    screen[1] = 0x4e;
    if (kb > 0)
        hold(kb);
    const auto *bios = static_cast<const volatile uint8_t *>(pointer(BIOSDATA));
    const auto *clock = static_cast<const volatile uint32_t *>(pointer(BIOSDATA + 0x6c));
    const uint32_t start = *clock;
    olddos = getvector(0x21);
    setvector(0x21, vectorof(reinterpret_cast<const void *>(doshook)));

    if (nofpu)
        emulation(true);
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

    const uint32_t ticks = *clock - start; // the count wraps at midnight: a test never runs then
    if (nofpu)
        emulation(false);
    setvector(0x21, olddos);
    const int keys = drainkeys();
    bool vectors = true;
    for (std::size_t i = 0; i < sizeof TAKEN; i++)
        vectors &= getvector(TAKEN[i]) == taken[i];
    setvector(0x33, driver);
    if (irq5) {
        setvector(0x08, oldtimer);
        waitticks(2); // for an interrupt asked for at the last tick
        outport(0x21, picmask);
        setvector(0x0d, oldirq5);
    }
    regstype m = regsfor(0x0f00);
    dosint(0x10, &m);
    const bool kept = screen[0] == '#' && screen[1] == 0x4e;
    dos(0x4600, saved1, 1);
    dos(0x4600, saved2, 2);
    dos(0x3e00, out);

    char range[32] = "-";
    if (hook && mouseranges[0] != 0xffff && mouseranges[2] != 0xffff)
        std::snprintf(range, sizeof range, "%u-%u %u-%u", mouseranges[0], mouseranges[1], mouseranges[2],
                      mouseranges[3]);
    char line[160];
    const int n = std::snprintf(
        line, sizeof line,
        "status %u mode %u rows %u screen %s vectors %s keys %d ticks %lu dos13 %lu irq5 %lu/%lu range %s\r\n", status,
        m.ax & 0xff, bios[0x84] + 1u, kept ? "kept" : "changed", vectors ? "kept" : "changed", keys,
        static_cast<unsigned long>(ticks), static_cast<unsigned long>(doscalls13),
        static_cast<unsigned long>(irq5asked), static_cast<unsigned long>(irq5seen), range);
    const uint16_t res = dos(0x3c00, 0, 0, "RESULT.TXT", &failed);
    if (failed)
        return 2;
    dos(0x4000, res, static_cast<uint32_t>(n), line);
    dos(0x3e00, res);
    return 0;
}
