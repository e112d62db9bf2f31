#include "PlatformDependent/Linux/PerformanceCounter.h"

#include <time.h>

namespace
{
const SInt64 kNanosecondsPerSecond = 1000000000;
// Ticks per second of the counter below.
const SInt64 kPerformanceCounterFrequency = 1000000000;
} // namespace

UInt64 GetPerformanceCounterTicks()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return UInt64(now.tv_sec) * UInt64(kNanosecondsPerSecond) + UInt64(now.tv_nsec);
}

UInt64 GetElapsedPerformanceCounterTicks(UInt64 start)
{
    return GetPerformanceCounterTicks() - start;
}

SInt64 PerformanceCounterTicksToNanoseconds(SInt64 ticks)
{
    // Whole seconds and the remainder separately: remainder * 1e9 stays below frequency * 1e9.
    SInt64 seconds = ticks / kPerformanceCounterFrequency;
    SInt64 remainder = ticks % kPerformanceCounterFrequency;
    return seconds * kNanosecondsPerSecond + remainder * kNanosecondsPerSecond / kPerformanceCounterFrequency;
}
