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
} // namespace
