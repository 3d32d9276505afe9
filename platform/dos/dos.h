// dos.h - the DOS runtime's own services, for the platform code.
//
// The program runs in one segment with 4 GiB data limits: a pointer is a
// 32-bit offset from the linear address 16 * CS.
//   linear(p)         the linear address of p
//   pointer(l)        the pointer to linear address l
//   farseg(p), faroff(p)   p as segment:offset for services that take one
//                     (the offset below 16, so a block up to 65520 bytes
//                     fits behind it)
//   dosint(n, r)      int n with the registers of r, which gets the
//                     registers, ES, DS and the flags that the service
//                     returns; CARRY and ZERO are those flags
//   regsfor(ax)       a register record with AX set and the program's
//                     own DS and ES
#pragma once
#include <cstdint>

struct regstype {
    uint32_t ax, bx, cx, dx, si, di;
    uint16_t es, ds, flags;
};

constexpr uint16_t CARRY = 0x0001;
constexpr uint16_t ZERO = 0x0040;

extern "C" void dosint(uint8_t n, regstype *r);
// The end of the run (start.S): the vectors taken over at the start put
// back, the 64 KB limits of real mode, and exit with the status.
extern "C" [[noreturn]] void dosleave(int status);

uint16_t codeseg();
uint32_t linear(const void *p);
void *pointer(uint32_t l);
uint16_t farseg(const void *p);
uint16_t faroff(const void *p);
regstype regsfor(uint16_t ax);
