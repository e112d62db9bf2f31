#include "PlatformDependent/Linux/Clock.h"

#include "Runtime/Threads/Thread.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
TEST(Clock, StartsNearZeroAndNeverDecreases)
{
    // The first call of the process starts the clock; any test run before this one may have made it,
    // so the start is checked in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const double start = GetTimeSinceStartup();
            std::_Exit(start >= 0.0 && start < 1.0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    double first = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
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
