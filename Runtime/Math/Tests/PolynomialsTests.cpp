#include "Runtime/Math/Polynomials.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(Polynomials, QuadraticRootsTable)
{
    struct Case
    {
        float a, b, c;
        int count;
        float r0, r1;
    };
    const Case cases[] = {
        {1, -3, 2, 2, 1, 2},       // two roots, ascending
        {1, 2, 1, 1, -1, 0},       // double root
        {1, 0, 1, 0, 0, 0},        // none
        {0, 2, -4, 1, 2, 0},       // linear
        {1e-9f, 2, -4, 1, 2, 0},   // near-zero a: linear
        {0, 0, 3, 0, 0, 0},        // constant: no root
        {1, -1e4f, 1, 2, 1e-4f, 1e4f}, // no cancellation in the small root
    };
    for (const Case& c : cases)
    {
        float roots[2];
        ASSERT_EQ(SolveQuadratic(c.a, c.b, c.c, roots), c.count) << c.a << " " << c.b << " " << c.c;
        if (c.count > 0)
        {
            EXPECT_NEAR(roots[0], c.r0, std::fabs(c.r0) * 1e-5f + 1e-6f);
        }
        if (c.count > 1)
        {
            EXPECT_NEAR(roots[1], c.r1, std::fabs(c.r1) * 1e-5f);
        }
    }
}

TEST(Polynomials, CubicOneRootIsARoot)
{
    const float cases[][3] = {{0, 0, -8}, {-6, 11, -6}, {1, 1, 1}, {0, -3, 0}, {3, 3, 1}, {-0.5f, -2, 1}};
    for (const auto& c : cases)
    {
        const double x = SolveCubicOneRoot(c[0], c[1], c[2]);
        const double value = ((x + c[0]) * x + c[1]) * x + c[2];
        EXPECT_NEAR(value, 0.0, 1e-4) << c[0] << " " << c[1] << " " << c[2];
    }
}

// The light-probe walk's solvers: the quadratic's roots in its own order, and the closed-form cubic's
// root a root of t³ + a t² + b t + c built from known roots (one, or three real ones, or a double one).
TEST(Polynomials, HullWalkSolvers)
{
    float first = 0.0f, second = 0.0f;
    EXPECT_EQ(2, SolveQuadratic(1.0f, -3.0f, 2.0f, first, second));
    EXPECT_FLOAT_EQ(2.0f, first); // (√d − b) / 2a first
    EXPECT_FLOAT_EQ(1.0f, second);
    EXPECT_EQ(2, SolveQuadratic(-1.0f, 3.0f, -2.0f, first, second));
    EXPECT_FLOAT_EQ(1.0f, first);
    EXPECT_EQ(1, SolveQuadratic(5e-6f, 2.0f, -4.0f, first, second));
    EXPECT_FLOAT_EQ(2.0f, first);
    EXPECT_EQ(0, SolveQuadratic(5e-6f, 1e-6f, 1.0f, first, second));
    EXPECT_EQ(0, SolveQuadratic(1.0f, 0.0f, 1.0f, first, second));

    const struct
    {
        double r0, r1, r2; // (t - r0)(t - r1)(t - r2), or r0 with t² + r1 when r2 is NaN
    } cubics[] = {{2.0, -1.0, 0.5}, {3.0, 3.0, -1.0}, {1.5, 4.0, NAN}, {-0.25, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (const auto& c : cubics)
    {
        double a, b, d;
        if (std::isnan(c.r2))
        {
            a = -c.r0, b = c.r1, d = -c.r0 * c.r1;
        }
        else
        {
            a = -(c.r0 + c.r1 + c.r2);
            b = c.r0 * c.r1 + c.r0 * c.r2 + c.r1 * c.r2;
            d = -c.r0 * c.r1 * c.r2;
        }
        const double t = SolveCubic(float(a), float(b), float(d));
        EXPECT_NEAR(0.0, ((t + a) * t + b) * t + d, 1e-3) << c.r0 << " " << c.r1 << " " << c.r2 << ": " << t;
    }
}
} // namespace
