/*
 * Measures time from a start moment captured once by the first call; the language makes that
 * initialisation safe when threads race.
 */
#include "PlatformDependent/Linux/Clock.h"

#include "Runtime/Utilities/BaseTypes.h"

#include <time.h>

namespace
{
SInt64 MonotonicNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return SInt64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

double GetTimeSinceStartup()
{
    static const SInt64 s_Start = MonotonicNanoseconds(); // the first call's moment
    return double(MonotonicNanoseconds() - s_Start) * 1e-9;
}
