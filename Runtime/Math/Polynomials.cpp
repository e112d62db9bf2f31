#include "Runtime/Math/Polynomials.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this a leading coefficient counts as zero.
const float kPolynomialEpsilon = 1e-6f;
} // namespace

int SolveQuadratic(float a, float b, float c, float roots[2])
{
    if (std::fabs(a) < kPolynomialEpsilon)
    {
        if (std::fabs(b) < kPolynomialEpsilon)
            return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double disc = double(b) * b - 4.0 * double(a) * c;
    if (disc < 0.0)
        return 0;
    if (disc == 0.0)
    {
        roots[0] = float(-double(b) / (2.0 * a));
        return 1;
    }
    // The form without cancellation: q shares b's sign, and the roots are q / a and c / q.
    const double q = -0.5 * (double(b) + std::copysign(std::sqrt(disc), double(b)));
    double r0 = q / a;
    double r1 = q != 0.0 ? c / q : -r0;
    if (r0 > r1)
    {
        const double t = r0;
        r0 = r1;
        r1 = t;
    }
    roots[0] = float(r0);
    roots[1] = float(r1);
    return 2;
}

float SolveCubicOneRoot(float b, float c, float d)
{
    // Depressed cubic y³ + p·y + q with x = y − b/3.
    const double B = b, C = c, D = d;
    const double shift = B / 3.0;
    const double p = C - B * B / 3.0;
    const double q = 2.0 * B * B * B / 27.0 - B * C / 3.0 + D;
    const double disc = q * q / 4.0 + p * p * p / 27.0;
    double y;
    if (disc >= 0.0)
    {
        const double s = std::sqrt(disc);
        y = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s);
    }
    else
    {
        // Three real roots (p < 0 here): the trigonometric form gives the largest.
        const double m = 2.0 * std::sqrt(-p / 3.0);
        double arg = 3.0 * q / (p * m);
        arg = arg < -1.0 ? -1.0 : (arg > 1.0 ? 1.0 : arg);
        y = m * std::cos(std::acos(arg) / 3.0);
    }
    return float(y - shift);
}

int SolveQuadratic(float a, float b, float c, float& root1, float& root2)
{
    const float kEpsilon = 1e-05f;
    if (std::fabs(a) < kEpsilon)
    {
        if (std::fabs(b) <= kEpsilon)
            return 0;
        root1 = -c / b;
        return 1;
    }
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f)
        return 0;
    const float s = std::sqrt(d);
    root1 = (s - b) / (2.0f * a);
    root2 = (-b - s) / (2.0f * a);
    return 2;
}

float SolveCubic(float a, float b, float c)
{
    const double A = a, B = b, C = c;
    const double f = A / 3.0;
    const double g = B / 3.0 - f * f;
    const double h = g * g * g;
    const double l = f * f * f - f * B / 2.0 + C / 2.0;
    const double m = h + l * l;
    if (m >= 0.0)
    {
        const double s = std::sqrt(m) - l;
        if (s > 0.0)
        {
            const double o = std::cbrt(s);
            return float(o - (f + g / o));
        }
        const double o = std::cbrt(-s);
        // s == 0 leaves o == 0: the cube root of the remaining term alone.
        return o != 0.0 ? float(-o - (f - g / o)) : float(-std::cbrt(2.0 * l) - f);
    }
    const double o = std::sqrt(-h);
    const double r = std::acos(std::clamp(-l / o, -1.0, 1.0));
    const double u = std::cbrt(o);
    return float(std::cos(r / 3.0) * (u - g / u) - f);
}
