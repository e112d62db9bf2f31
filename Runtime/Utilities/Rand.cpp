#include "Runtime/Utilities/Rand.h"

#include "Runtime/Utilities/StartupOrder.h"

namespace
{
Rand s_EngineRand __attribute__((init_priority(kStartupRandomSeed))) = MakeRandFromTime(time(nullptr));
} // namespace

void Rand::SetSeed(UInt32 seed)
{
    // Unsigned arithmetic: every product wraps modulo 2^32.
    x = seed;
    y = x * 1812433253U + 1U;
    z = y * 1812433253U + 1U;
    w = z * 1812433253U + 1U;
}

Rand MakeRandFromTime(time_t now)
{
    return Rand(static_cast<UInt32>(now));
}

Rand& GetEngineRand()
{
    return s_EngineRand;
}
