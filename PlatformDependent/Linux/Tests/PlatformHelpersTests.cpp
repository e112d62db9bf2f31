// The performance counter and the graphics card fill-rate table.

#include "PlatformDependent/Linux/GraphicsCardFillrate.h"
#include "PlatformDependent/Linux/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Checks tick counting and conversion against the real clock and fixed values, and looks up fill
// rates by vendor and device id. Ticks pass from the counter through the elapsed difference to the
// nanosecond conversion, while the lookup stands apart and needs no graphics device set up.
TEST(PerformanceCounter, CountsForwardInNanoseconds)
{
    UInt64 start = GetPerformanceCounterTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    UInt64 elapsed = GetElapsedPerformanceCounterTicks(start);
    SInt64 nanoseconds = PerformanceCounterTicksToNanoseconds(SInt64(elapsed));
    // The sleep lasts at least 20 ms, which is 20,000,000 ns. The upper limit leaves room for a
    // busy machine, yet a result a thousand times too large would still reach 20,000,000,000 and
    // fail.
    EXPECT_GE(nanoseconds, 20000000);
    EXPECT_LT(nanoseconds, 20000000000LL);
}

// Multiplying by 1e9 first would overflow after about nine seconds' worth of ticks.
TEST(PerformanceCounter, ConversionHoldsForDaysOfTicks)
{
    const SInt64 kTicksPerSecond = 1000000000;
    struct Case
    {
        SInt64 ticks;
        SInt64 nanoseconds;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {10 * kTicksPerSecond + 3, 10 * kTicksPerSecond + 3},
        {40LL * 24 * 3600 * kTicksPerSecond + 999999999, 40LL * 24 * 3600 * kTicksPerSecond + 999999999},
        {-5 * kTicksPerSecond - 7, -5 * kTicksPerSecond - 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerformanceCounterTicksToNanoseconds(c.ticks), c.nanoseconds) << c.ticks;
}

TEST(GraphicsCardFillrate, KnownCardsAnswerTheirRateOthersMinusOne)
{
    struct Case
    {
        UInt32 vendor, device;
        SInt32 fillrate;
    };
    // The pair is the key: 0x0020 answers 180 under vendor 0x10DE but -1 under 0x8086.
    const Case cases[] = {
        {0x10DE, 0x0020, 180},  {0x10DE, 0x0040, 6400}, {0x10DE, 0x00FF, -1},   {0x1002, 0x3150, 1600},
        {0x1002, 0x9903, 4000}, {0x8086, 0x0102, 2000}, {0x8086, 0xA001, 1067}, {0x1039, 0x6330, 268},
        {0x1039, 0x6351, 600},  {0x1106, 0x3371, 502},  {0x15AD, 0x0405, 1000}, {0x1234, 1, -1},
        {0x10DE, 0, -1},        {0x8086, 0x0020, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGraphicsCardFillrate(c.vendor, c.device), c.fillrate)
            << std::hex << c.vendor << ":" << c.device;
}
