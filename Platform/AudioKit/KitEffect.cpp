// What every built-in effect unit shares: clamped parameters, preparation for the output rate and the
// factory by type.
#include "Platform/AudioKit/KitEffect.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
// The parameter table is kept by pointer and not copied, so it must outlive the unit; only the
// current values belong to the unit itself.
Effect::Effect(const EffectParameter* parameters, int count) : m_Parameters(parameters)
{
    m_Values.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_Values[size_t(i)] = parameters[i].m_Default;
}

Result Effect::SetParameter(int index, float value)
{
    // NaN has to be refused here because std::clamp would let it through, every comparison with it
    // being false. An infinity passes and ends up at one end of the range.
    if (index < 0 || size_t(index) >= m_Values.size() || std::isnan(value))
        return kResultInvalidParam;
    const EffectParameter& range = m_Parameters[index];
    m_Values[size_t(index)] = std::clamp(value, range.m_Min, range.m_Max);
    m_Changed = true;
    return kResultOK;
}

Result Effect::GetParameter(int index, float* value) const
{
    if (value == nullptr || index < 0 || size_t(index) >= m_Values.size())
        return kResultInvalidParam;
    *value = m_Values[size_t(index)];
    return kResultOK;
}

void Effect::Prepare(int sampleRate)
{
    m_Rate = sampleRate;
    Resize(sampleRate);
    // Coefficients can depend on the rate as well as on the parameters, so a new rate marks them
    // stale even when no value was set.
    m_Changed = true;
}

void Effect::Process(const float* in, float* out, unsigned frames, int sampleRate)
{
    // The rate only changes while the kit is closed; a unit that outlives that re-sizes once here.
    if (sampleRate != m_Rate)
        Prepare(sampleRate);
    if (m_Changed)
    {
        Update();
        m_Changed = false;
    }
    Run(in, out, frames);
}

std::unique_ptr<Effect> CreateEffect(DSPType type, int sampleRate)
{
    std::unique_ptr<Effect> effect;
    // A type without a case leaves the pointer null, and the caller gets that null back.
    switch (type)
    {
    case kDSPTypeLowPass:
        effect = CreateLowPassEffect();
        break;
    case kDSPTypeHighPass:
        effect = CreateHighPassEffect();
        break;
    case kDSPTypeEcho:
        effect = CreateEchoEffect();
        break;
    case kDSPTypeDistortion:
        effect = CreateDistortionEffect();
        break;
    case kDSPTypeChorus:
        effect = CreateChorusEffect();
        break;
    case kDSPTypeSFXReverb:
        effect = CreateSFXReverbEffect();
        break;
    }
    if (effect)
        effect->Prepare(sampleRate);
    return effect;
}

float GainFromMillibels(float millibels)
{
    // 2000 millibels are a factor of ten in amplitude: 0 gives 1, −600 gives about 0.5. At −10000
    // the formula would still give 0.00001, so the cut to exact zero is made by hand.
    return millibels <= -10000.0f ? 0.0f : std::pow(10.0f, millibels / 2000.0f);
}
} // namespace AudioKit
