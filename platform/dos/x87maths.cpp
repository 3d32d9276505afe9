#include "x87maths.h"

#include <cstdint>

namespace {

constexpr uint16_t EXTENDED = 0x037f; // 64-bit significand, round to nearest, exceptions masked
constexpr uint16_t DOUBLE = 0x027f;   // 53-bit significand

// The control word set to cw, the old one returned. x passes through the
// instruction, so the arithmetic on x cannot move before the change.
uint16_t setcw(uint16_t cw, long double &x)
{
    uint16_t old;
    asm volatile("fnstcw %0\n\tfldcw %2" : "=m"(old), "+t"(x) : "m"(cw));
    return old;
}

// The caller's control word back, once v is computed.
double restorecw(uint16_t cw, long double v)
{
    asm volatile("fldcw %1" : "+t"(v) : "m"(cw));
    return static_cast<double>(v);
}

long double fsqrt(long double x)
{
    asm("fsqrt" : "+t"(x));
    return x;
}

long double fsin(long double x)
{
    asm("fsin" : "+t"(x));
    return x;
}

long double fcos(long double x)
{
    asm("fcos" : "+t"(x));
    return x;
}

long double frndint(long double x)
{
    asm("frndint" : "+t"(x));
    return x;
}

// atan(y / x) in the quadrant of (x, y).
long double fpatan(long double y, long double x)
{
    long double r;
    asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// pi/2 as P1 + P2 + P3 (32, 32 and 64 bits): k * P1 and k * P2 are exact
// for |k| < 2^32, and x - k * P1 loses nothing.
constexpr long double P1 = 0x6487ed51p-30L;
constexpr long double P2 = 0x85a308d3p-65L;
constexpr long double P3 = 0x98cc51701b839a25p-132L;
constexpr long double TWOOVERPI = 0xa2f9836e4e44152ap-64L;
constexpr long double MAXQUARTERS = 2147483648.0L;

// t minus the nearest whole multiple of 2 pi (the FPU's partial
// remainder, repeated until it is complete): only as exact as its 2 pi.
long double turns(long double t)
{
    const long double twopi = 2 * (P1 + P2 + P3) * 2;
    asm("1: fprem1\n\tfnstsw %%ax\n\ttestb $4, %%ah\n\tjnz 1b" : "+t"(t) : "u"(twopi) : "ax", "cc");
    return t;
}

// sin(x) for quarter = 0, cos(x) for quarter = 1.
double sincos(double x, int quarter)
{
    long double t = x;
    const uint16_t old = setcw(EXTENDED, t);
    if (!(t - t == 0))
        return restorecw(old, (t - t) / (t - t)); // infinities and NaN
    long double k = frndint(t * TWOOVERPI);
    if (!(k < MAXQUARTERS && k > -MAXQUARTERS)) {
        t = turns(t);
        k = frndint(t * TWOOVERPI);
    }
    const long double r = ((t - k * P1) - k * P2) - k * P3;
    const int q = (static_cast<int>(static_cast<int64_t>(k)) + quarter) & 3;
    long double v = q & 1 ? fcos(r) : fsin(r);
    if (q & 2)
        v = -v;
    return restorecw(old, v);
}

} // namespace

double x87sqrt(double x)
{
    long double t = x;
    const uint16_t old = setcw(DOUBLE, t);
    return restorecw(old, fsqrt(t));
}

double x87sin(double x)
{
    return sincos(x, 0);
}

double x87cos(double x)
{
    return sincos(x, 1);
}

double x87asin(double x)
{
    long double t = x;
    const uint16_t old = setcw(EXTENDED, t);
    const long double v = t >= -1 && t <= 1 ? fpatan(t, fsqrt((1 - t) * (1 + t))) : (t - t) / (t - t);
    return restorecw(old, v);
}

double x87acos(double x)
{
    long double t = x;
    const uint16_t old = setcw(EXTENDED, t);
    const long double v = t >= -1 && t <= 1 ? fpatan(fsqrt((1 - t) * (1 + t)), t) : (t - t) / (t - t);
    return restorecw(old, v);
}
