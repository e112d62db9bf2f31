#pragma once
// The high-resolution counter for frame timing and measurements: the monotonic clock, in ticks of
// one nanosecond. Any thread may call these.

#include "Runtime/Utilities/BaseTypes.h"

UInt64 GetPerformanceCounterTicks();
// Ticks since start (unsigned 64-bit arithmetic).
UInt64 GetElapsedPerformanceCounterTicks(UInt64 start);
// Exact for any tick count: the conversion never forms ticks * 1e9, which would overflow after
// seconds of ticks for a fast counter.
SInt64 PerformanceCounterTicksToNanoseconds(SInt64 ticks);
