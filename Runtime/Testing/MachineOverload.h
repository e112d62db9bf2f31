#pragma once
// How far the machine running a test is overloaded: the one-minute load average over the processors, at
// least 1. A test that checks something against the wall clock (a picture on time, a clock that runs)
// stretches its tolerance by it: on a machine running three times its processors' worth, a thread gets
// about a third of the time it asks for, while a fault still fails by far more.
#include <algorithm>
#include <cstdlib>
#include <thread>

inline double MachineOverload()
{
    double load = 0.0;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    if (getloadavg(&load, 1) != 1)
        return 1.0;
    return std::max(1.0, load / processors);
}
