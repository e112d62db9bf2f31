#include "Runtime/Particles/ParticleSystem/Modules/EmissionModule.h"

#include <algorithm>

namespace
{
// A burst exactly at the loop's end fires in the step that wraps the loop.
const float kLoopEndSlack = 0.0001f;
} // namespace

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(kEmitOverTime), m_BurstCount(0)
{
    for (int i = 0; i < kMaxBursts; ++i)
    {
        time[i] = 0.0f;
        cnt[i] = 30;
    }
}

void EmissionModule::CheckConsistency()
{
    rate.scalar = std::max(rate.scalar, 0.0f);
    rate.BuildPolynomials(rate.scalar);
    // Stored data may name more bursts than there are.
    m_BurstCount = std::min<UInt8>(m_BurstCount, kMaxBursts);
    for (int i = 0; i < m_BurstCount; ++i)
        time[i] = std::max(time[i], 0.0f);
}

UInt32 EmissionModule::BurstCount(float a, float b) const
{
    UInt32 total = 0;
    for (int i = 0; i < std::min<int>(m_BurstCount, kMaxBursts); ++i)
        if (a <= time[i] && time[i] < b)
            total += cnt[i];
    return total;
}

UInt32 EmissionModule::TakeWholeParticles(ParticleEmissionState& state, float total)
{
    state.spacing = total >= 0.0001f ? 1.0f / total : 1.0f;
    state.carry += total;
    // A rate from bad data can carry more particles than a count holds (or not a number at all);
    // converting such a float to an integer is undefined, so the count saturates instead.
    UInt32 count = 0;
    if (state.carry >= 4294967295.0f)
        count = 0xFFFFFFFFu;
    else if (state.carry >= 1.0f)
        count = static_cast<UInt32>(static_cast<SInt64>(state.carry));
    state.carry -= static_cast<float>(count);
    return count;
}

EmissionModule::Count EmissionModule::EmissionCount(ParticleEmissionState& state, const Vector3f& emitterVelocity,
                                                    float fromTime, float toTime, float dt, float length) const
{
    Count result;
    if (m_Type == kEmitOverDistance)
    {
        const float rateNow = std::max(rate.Evaluate(toTime / length, 1.0f), 0.0f);
        result.count = result.continuousCount = TakeWholeParticles(state, Magnitude(emitterVelocity) * (rateNow * dt));
        return result;
    }

    float from = std::max(fromTime, 0.0f);
    float to = std::max(toTime, 0.0f);
    float extra = 0.0f;
    const bool wrapped = from > to;
    if (wrapped)
    {
        extra = to * std::max(rate.Evaluate(to / length, 1.0f), 0.0f);
        to = length;
    }
    const float rateNow = rate.Evaluate(to / length, 1.0f);
    result.count = result.continuousCount = TakeWholeParticles(state, (to - from) * std::max(rateNow, 0.0f) + extra);

    from = std::max(fromTime, 0.0f);
    to = std::max(toTime, 0.0f);
    if (wrapped)
    {
        result.count += BurstCount(0.0f, to);
        result.count += BurstCount(from, length + kLoopEndSlack);
    }
    else
        result.count += BurstCount(from, to);
    return result;
}
