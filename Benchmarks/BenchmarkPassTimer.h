#pragma once
// Time per pass (a frame, or a part of one) on the clock and in the process's processor time, for the
// benchmarks that compare passes. The machine may be loaded: processor time counts the work done (every
// thread's, the OpenGL driver's included), the clock also the waiting for a processor.
#include "BenchmarkSupport.h"

#include <chrono>
#include <cstdint>

// A time per pass, or the sum of several passes' times.
struct PassTime
{
    double milliseconds = 0.0;
    double processMilliseconds = 0.0;
};

// A running measurement of one kind of pass.
struct PassTimer
{
    void Start()
    {
        clockStart = std::chrono::steady_clock::now();
        processStart = ProcessSeconds();
    }
    void Stop()
    {
        total.milliseconds += double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - clockStart)
                                         .count()) *
                              1e-6;
        total.processMilliseconds += (ProcessSeconds() - processStart) * 1e3;
    }
    PassTime PerPass(int64_t passes) const
    {
        return PassTime{total.milliseconds / double(passes), total.processMilliseconds / double(passes)};
    }

    std::chrono::steady_clock::time_point clockStart;
    double processStart = 0.0;
    PassTime total;
};
