#include "PlatformDependent/Linux/Clock.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

namespace
{
TEST(Clock, StartsNearZeroAndNeverDecreases)
{
    double first = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    double previous = first;
    for (int i = 0; i < 100000; ++i)
    {
        double now = GetTimeSinceStartup();
        ASSERT_GE(now, previous);
        previous = now;
    }
    Thread::Sleep(0.01);
    EXPECT_GT(GetTimeSinceStartup(), first);
}
} // namespace
