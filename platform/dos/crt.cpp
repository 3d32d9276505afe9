// crt.cpp - the C library's memory and string routines, errno and exit,
// and the address arithmetic of dos.h.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dos.h"

namespace {

int errnovalue;

} // namespace

uint16_t codeseg()
{
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

uint32_t linear(const void *p)
{
    return (static_cast<uint32_t>(codeseg()) << 4) + reinterpret_cast<uint32_t>(p);
}

void *pointer(uint32_t l)
{
    return reinterpret_cast<void *>(l - (static_cast<uint32_t>(codeseg()) << 4));
}

uint16_t farseg(const void *p)
{
    return static_cast<uint16_t>(linear(p) >> 4);
}

uint16_t faroff(const void *p)
{
    return static_cast<uint16_t>(linear(p) & 15);
}

regstype regsfor(uint16_t ax)
{
    regstype r{};
    r.ax = ax;
    r.ds = r.es = codeseg();
    return r;
}

extern "C" {

int *__errno_location()
{
    return &errnovalue;
}

// The string moves use 32-bit offsets (the data segments reach 4 GiB).
void *memcpy(void *d, const void *s, std::size_t n)
{
    void *dd = d;
    asm volatile("movl %%ecx, %%edx\n\t"
                 "shrl $2, %%ecx\n\t"
                 "rep movsl (%%esi), %%es:(%%edi)\n\t"
                 "movl %%edx, %%ecx\n\t"
                 "andl $3, %%ecx\n\t"
                 "rep movsb (%%esi), %%es:(%%edi)"
                 : "+D"(dd), "+S"(s), "+c"(n)
                 :
                 : "edx", "memory");
    return d;
}

void *memmove(void *d, const void *s, std::size_t n)
{
    auto *dp = static_cast<unsigned char *>(d);
    const auto *sp = static_cast<const unsigned char *>(s);
    if (dp <= sp || dp >= sp + n)
        return memcpy(d, s, n);
    while (n--)
        dp[n] = sp[n];
    return d;
}

void *memset(void *d, int c, std::size_t n)
{
    void *dd = d;
    const uint32_t v = static_cast<uint8_t>(c) * 0x01010101u;
    asm volatile("movl %%ecx, %%edx\n\t"
                 "shrl $2, %%ecx\n\t"
                 "rep stosl %%eax, %%es:(%%edi)\n\t"
                 "movl %%edx, %%ecx\n\t"
                 "andl $3, %%ecx\n\t"
                 "rep stosb %%al, %%es:(%%edi)"
                 : "+D"(dd), "+c"(n)
                 : "a"(v)
                 : "edx", "memory");
    return d;
}

// Equal double words are passed over four bytes a step (repe cmpsd); the
// first that differs, backed up to, and the last bytes go byte by byte.
int memcmp(const void *a, const void *b, std::size_t n)
{
    const auto *p = static_cast<const unsigned char *>(a), *q = static_cast<const unsigned char *>(b);
    std::size_t words = n >> 2;
    if (words) {
        asm volatile("repe cmpsl %%es:(%%edi), (%%esi)\n\t"
                     "je 1f\n\t"
                     "subl $4, %%esi\n\t"
                     "subl $4, %%edi\n\t"
                     "incl %%ecx\n"
                     "1:"
                     : "+S"(p), "+D"(q), "+c"(words)
                     :
                     : "cc", "memory");
        n = words * 4 + (n & 3);
    }
    for (; n; n--, p++, q++)
        if (*p != *q)
            return *p - *q;
    return 0;
}

std::size_t strlen(const char *s)
{
    std::size_t n = 0;
    while (s[n])
        n++;
    return n;
}

// The C++ declarations of strrchr and strchr are overloads, so the C
// symbols are defined under names of their own.
char *lastchar(const char *s, int c) asm("strrchr");
char *firstchar(const char *s, int c) asm("strchr");

char *lastchar(const char *s, int c)
{
    const char *last = nullptr;
    do {
        if (*s == static_cast<char>(c))
            last = s;
    } while (*s++);
    return const_cast<char *>(last);
}

char *firstchar(const char *s, int c)
{
    for (;; s++) {
        if (*s == static_cast<char>(c))
            return const_cast<char *>(s);
        if (!*s)
            return nullptr;
    }
}

int abs(int v)
{
    return v < 0 ? -v : v;
}

// The platform's own ending (dospc.cpp), when it has one.
void dosend() __attribute__((weak));

// The one way out: keys typed while the program ran are dropped (from the
// BIOS's buffer, before any DOS call could see a Ctrl-C among them), so
// that they do not reach the command line; then the platform's ending,
// and dosleave (start.S).
void exit(int status)
{
    for (;;) {
        regstype r = regsfor(0x0100); // is a key waiting?
        dosint(0x16, &r);
        if (r.flags & ZERO)
            break;
        r = regsfor(0x0000); // read it
        dosint(0x16, &r);
    }
    if (dosend)
        dosend();
    dosleave(status);
}

} // extern "C"
