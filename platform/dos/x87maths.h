// x87maths.h - sqrt, sin, cos, asin and acos on the x87 FPU.
//
// Each routine sets the precision it needs and gives the caller's control
// word back. sqrt is one square root at double precision, so correctly
// rounded. The others work at extended precision (64-bit significand) and
// round once to double: sin and cos reduce the angle by a 128-bit pi/2
// and take the FPU's sine or cosine of the remainder (|r| <= pi/4, where
// it is accurate); asin and acos are arc tangents of x and
// sqrt((1 - x)(1 + x)). Angles beyond 2^31 quarter turns are first
// brought near 0 by the FPU's own remainder of 2 pi, which is less exact. The DOS runtime exports them under the C
// names; the host tests compare them with the host's library.
#pragma once

double x87sqrt(double x);
double x87sin(double x);
double x87cos(double x);
double x87asin(double x);
double x87acos(double x);
