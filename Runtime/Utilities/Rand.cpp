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

float Rand::GetFloat()
{
    // The float nearest to 1 / 8388607, multiplied in double precision: 8388607 maps to exactly 1.
    const double kScale = static_cast<double>(1.0f / 8388607.0f);
    return static_cast<float>(static_cast<double>(Get() & 0x7FFFFFu) * kScale);
}

Rand MakeRandFromTime(time_t now)
{
    return Rand(static_cast<UInt32>(now));
}

Rand& GetEngineRand()
{
    return s_EngineRand;
}
