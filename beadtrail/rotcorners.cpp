#include "rotcorners.h"

#include <algorithm>
#include <cmath>

namespace {

double rotscale(float scale)
{
    return scale == 0.0f ? 1.0 : static_cast<double>(scale);
}

// The quick sine and cosine below differ from the C library's by at most
// 2.3e-16 for every float angle they take (checked against glibc over all
// of them); a factor is taken from them only when no whole number lies
// within this far larger bound of it.
constexpr double SINCOSERR = 1e-14;

// sin(a) and cos(a) for |a| <= 65536: a reduced by whole quarter turns in
// two parts (the first exact times any k up to 2^20), then the classic
// minimax polynomials on -pi/4..pi/4. False for other angles, NaN included.
bool quicksincos(double a, double *s, double *c)
{
    if (!(std::fabs(a) <= 65536.0))
        return false;
    constexpr double twoopi = 6.36619772367581382433e-01;
    constexpr double pio2hi = 1.57079632673412561417e+00;
    constexpr double pio2lo = 6.07710050650619224932e-11;
    const int64_t k = static_cast<int64_t>(a * twoopi + std::copysign(0.5, a));
    const double kd = static_cast<double>(k);
    const double r = (a - kd * pio2hi) - kd * pio2lo, z = r * r, z2 = z * z, z4 = z2 * z2;
    // Evaluated in pairs (Estrin) rather than in one chain, for a shorter wait.
    const double sp = (-1.66666666666666324348e-01 + z * 8.33333333332248946124e-03) +
                      z2 * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06) +
                      z4 * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    const double cp = (4.16666666666666019037e-02 + z * -1.38888888888741095749e-03) +
                      z2 * (2.48015872894767294178e-05 + z * -2.75573143513906633035e-07) +
                      z4 * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11);
    const double sr = r + r * z * sp, cr = 1.0 - 0.5 * z + z2 * cp;
    // Quarter turn k: (sin, cos) is (sr, cr), (cr, -sr), (-sr, -cr) or
    // (-cr, sr), picked without a branch, as the quarter is as good as random.
    const double pair[2] = {sr, cr};
    *s = pair[k & 1] * static_cast<double>(1 - (k & 2));
    *c = pair[(k & 1) ^ 1] * static_cast<double>(1 - ((k + 1) & 2));
    return true;
}

// trunc of the library's x * gain, given a quick x within SINCOSERR of it:
// true when every value within that error (and a few roundings) of the
// quick product cuts to the same whole number inside the int32 range.
bool surefactor(double quick, double gain, int32_t *f)
{
    const double v = quick * gain;
    const double tol = std::fabs(gain) * SINCOSERR + std::fabs(v) * 1e-15;
    const double lo = v - tol, hi = v + tol;
    if (!(lo > -2147483648.0 && hi < 2147483648.0))
        return false;
    *f = static_cast<int32_t>(lo);
    return *f == static_cast<int32_t>(hi);
}

} // namespace

int32_t fixfactor(double f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483648.0)
        return INT32_MAX;
    if (f <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

void rotfactors(float ang, float scale, int32_t *SINE, int32_t *COSINE, int32_t *SINE2, int32_t *COSINE2)
{
    const double a = ang, s = rotscale(scale);
    double sn, cs;
    if (quicksincos(a, &sn, &cs) && surefactor(sn, 256.0 * s, SINE) && surefactor(cs, 256.0 * s, COSINE)) {
        // At scale 1 the back factors are the same products, one negated.
        if (s == 1.0) {
            *SINE2 = -*SINE;
            *COSINE2 = *COSINE;
            return;
        }
        if (surefactor(-sn, 256.0 / s, SINE2) && surefactor(cs, 256.0 / s, COSINE2))
            return;
    }
    *SINE = fixfactor(std::sin(a) * 256.0 * s);
    *COSINE = fixfactor(std::cos(a) * 256.0 * s);
    *SINE2 = fixfactor(std::sin(-a) * 256.0 / s);
    *COSINE2 = fixfactor(std::cos(-a) * 256.0 / s);
}

void turnfactors(float ang, float scale, int32_t *SINE, int32_t *COSINE)
{
    int32_t SINE2, COSINE2;
    rotfactors(ang, scale, SINE, COSINE, &SINE2, &COSINE2);
}

void backfactors(float ang, float scale, int32_t *SINE2, int32_t *COSINE2)
{
    int32_t SINE, COSINE;
    rotfactors(ang, scale, &SINE, &COSINE, SINE2, COSINE2);
}

// The four corners give X = (px * COSINE - py * SINE >> 8) + centerx and
// Y = (px * SINE + py * COSINE >> 8) + centery. As >> is monotone, the
// smallest and largest X and Y come from the smallest and largest sums,
// and in each sum the column's part and the row's part vary on their own.
rotrecttype rotrect(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, int32_t SINE, int32_t COSINE,
                    const Picture *pic)
{
    const int64_t left = -xoffset, right = pic[0] - xoffset, top = -yoffset, bottom = pic[1] - yoffset;
    const int64_t xc0 = left * COSINE, xc1 = right * COSINE, xs0 = -top * SINE, xs1 = -bottom * SINE;
    const int64_t ys0 = left * SINE, ys1 = right * SINE, yc0 = top * COSINE, yc1 = bottom * COSINE;
    // >> of a negative value is arithmetic here: it rounds toward minus
    // infinity, as the turn requires.
    return {((std::min(xc0, xc1) + std::min(xs0, xs1)) >> 8) + centerx,
            ((std::min(ys0, ys1) + std::min(yc0, yc1)) >> 8) + centery,
            ((std::max(xc0, xc1) + std::max(xs0, xs1)) >> 8) + centerx,
            ((std::max(ys0, ys1) + std::max(yc0, yc1)) >> 8) + centery};
}

namespace {

// Corners that do not fit 16 bits saturate, so the rectangle still holds
// everything rotput scans.
int16_t fit16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

void calcrotarea(int16_t centerx, int16_t centery, int16_t xoffset, int16_t yoffset, float ang, float scale,
                 const Picture *pic, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2)
{
    int32_t SINE, COSINE;
    turnfactors(ang, scale, &SINE, &COSINE);
    const rotrecttype r = rotrect(centerx, centery, xoffset, yoffset, SINE, COSINE, pic);
    *x1 = fit16(r.minx);
    *y1 = fit16(r.miny);
    *x2 = fit16(r.maxx);
    *y2 = fit16(r.maxy);
}
