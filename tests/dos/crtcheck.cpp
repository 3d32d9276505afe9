// crtcheck - a DOS helper of the DOSBox tests: the runtime's memcmp,
// memset, memcpy and memmove against plain byte loops, on random lengths,
// alignments, contents and overlaps.
//
//   CRTCHECK      one line on standard output: "memory routines: N cases
//                 as the byte loops", status 0; or the first case that
//                 differs, status 1
// The byte loops go through volatile pointers, so that the compiler
// cannot turn them into calls of the routines they check.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int ROOM = 600;
constexpr long CASES = 20000;

uint32_t state = 2463534242u;

uint32_t next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int below(int n)
{
    return static_cast<int>(next() % static_cast<uint32_t>(n));
}

int sign(int v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

int plaincmp(const volatile unsigned char *p, const volatile unsigned char *q, int n)
{
    for (int i = 0; i < n; i++)
        if (p[i] != q[i])
            return p[i] - q[i];
    return 0;
}

void plainset(volatile unsigned char *d, int c, int n)
{
    for (int i = 0; i < n; i++)
        d[i] = static_cast<unsigned char>(c);
}

void plainmove(volatile unsigned char *d, const volatile unsigned char *s, int n)
{
    unsigned char t[ROOM];
    for (int i = 0; i < n; i++)
        t[i] = s[i];
    for (int i = 0; i < n; i++)
        d[i] = t[i];
}

unsigned char a[ROOM], b[ROOM], want[ROOM];

void fill(unsigned char *p)
{
    for (int i = 0; i < ROOM; i++)
        p[i] = static_cast<unsigned char>(below(4) ? next() : 0);
}

bool fail(const char *what, long k, int n)
{
    std::printf("%s differs from the byte loop in case %ld (%d bytes)\n", what, k, n);
    return false;
}

bool check(long k)
{
    const int n = below(4) ? below(40) : below(ROOM / 2), i = below(8), j = below(8);
    fill(a);
    std::memcpy(b, a, ROOM);
    // Equal for a while, then one byte changed (or none), either way up.
    const int diff = below(n + 2);
    if (diff < n)
        b[j + diff] = static_cast<unsigned char>(a[i + diff] + 1 + below(255));
    std::memcpy(b + j, a + i, static_cast<std::size_t>(diff < n ? diff : n));
    if (sign(std::memcmp(a + i, b + j, static_cast<std::size_t>(n))) != sign(plaincmp(a + i, b + j, n)))
        return fail("memcmp", k, n);
    const int c = below(256);
    std::memcpy(want, a, ROOM);
    plainset(want + i, c, n);
    std::memset(a + i, c, static_cast<std::size_t>(n));
    if (std::memcmp(a, want, ROOM) != 0 || plaincmp(a, want, ROOM) != 0)
        return fail("memset", k, n);
    fill(a);
    std::memcpy(want, a, ROOM);
    plainmove(want + i, b + j, n);
    std::memcpy(a + i, b + j, static_cast<std::size_t>(n));
    if (plaincmp(a, want, ROOM) != 0)
        return fail("memcpy", k, n);
    const int from = below(ROOM / 2), to = below(ROOM / 2);
    std::memcpy(want, a, ROOM);
    plainmove(want + to, want + from, n);
    std::memmove(a + to, a + from, static_cast<std::size_t>(n));
    if (plaincmp(a, want, ROOM) != 0)
        return fail("memmove", k, n);
    return true;
}

} // namespace

int main()
{
    for (long k = 0; k < CASES; k++)
        if (!check(k))
            return 1;
    std::printf("memory routines: %ld cases as the byte loops\n", CASES);
    return 0;
}
