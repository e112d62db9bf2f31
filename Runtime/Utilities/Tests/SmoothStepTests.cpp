// The smooth blend: the middle, both clamps and an eased point.

#include "Runtime/Utilities/SmoothStep.h"

#include <gtest/gtest.h>

TEST(SmoothStep, ClampsAndEases)
{
    struct
    {
        float from, to, t, expected;
    } const cases[] = {
        {0, 1, 0.5f, 0.5f}, {0, 1, -3, 0}, {0, 1, 7, 1}, {2, 4, 0.25f, 2 + 2 * 0.15625f}, {5, -5, 1, -5},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SmoothStep(c.from, c.to, c.t), c.expected) << c.t;
}
