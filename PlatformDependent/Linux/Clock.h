#pragma once
// The engine's one clock.

// Seconds since the first call (which returns about 0), from the monotonic clock: never decreases and
// is not moved by changes of the wall-clock time. Any thread may call it.
double GetTimeSinceStartup();
