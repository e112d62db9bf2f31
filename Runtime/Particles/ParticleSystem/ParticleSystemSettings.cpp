/*
 * Picks seeds: a nonzero randomSeed passes through, while 0 draws from an atomic counter that
 * concurrent callers can share.
 */
#include "Runtime/Particles/ParticleSystem/ParticleSystemSettings.h"

#include <atomic>

namespace
{
std::atomic<UInt32> s_AutomaticSeed{0x1337};
} // namespace

UInt32 NextAutomaticSeed()
{
    return ++s_AutomaticSeed;
}

UInt32 ChooseModuleSeed(const ParticleSystemSettings& settings)
{
    return settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticSeed();
}
