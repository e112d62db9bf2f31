/*
 * Checks that SnapToInteger and SnapVectorToIntegers round only floats lying very close to an
 * integer: 2.000003 becomes 2, but 2.0001 stays.
 */
#include "Runtime/Math/IntegerSnapping.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

TEST(IntegerSnapping, NearlyIntegralValuesSnap)
{
    const float cases[][2] = {
        {2.000003f, 2.0f}, {2.9999995f, 3.0f},         {2.5f, 2.5f},       {1e-8f, 0.0f}, {0.5f, 0.5f},
        {0.0f, 0.0f},      {16777216.0f, 16777216.0f}, {2.0001f, 2.0001f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapToInteger(c[0]), c[1]) << c[0];

    Vector3f v(-2.9999995f, 1.4f, -0.000001f);
    SnapVectorToIntegers(v);
    EXPECT_EQ(v.x, -3.0f);
    EXPECT_EQ(v.y, 1.4f);
    // Zeros of either sign compare equal, so +0 passes as well.
    EXPECT_EQ(v.z, -0.0f);
}
