// libm.cpp - the C library's maths functions that the programs call.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "x87maths.h"

extern "C" {

double sqrt(double x)
{
    return x87sqrt(x);
}

double sin(double x)
{
    return x87sin(x);
}

double cos(double x)
{
    return x87cos(x);
}

double asin(double x)
{
    return x87asin(x);
}

double acos(double x)
{
    return x87acos(x);
}

double fabs(double x)
{
    // The sign is bit 63 of the double. Clearing it leaves the rest as it was, so -0.0 becomes
    // +0.0 and -2.5 becomes 2.5.
    uint64_t b;
    std::memcpy(&b, &x, 8);
    b &= ~(uint64_t{1} << 63);
    std::memcpy(&x, &b, 8);
    return x;
}

double copysign(double x, double y)
{
    uint64_t a, b;
    std::memcpy(&a, &x, 8);
    std::memcpy(&b, &y, 8);
    // Works on bits, so the sign of a zero or NaN in y counts too: copysign(3.0, -0.0) gives -3.0.
    a = (a & ~(uint64_t{1} << 63)) | (b & (uint64_t{1} << 63));
    std::memcpy(&x, &a, 8);
    return x;
}

} // extern "C"
