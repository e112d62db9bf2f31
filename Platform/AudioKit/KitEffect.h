#pragma once
// The built-in effect units behind System::createDSPByType: each keeps its parameters clamped to their
// ranges and processes stereo blocks on the mixer thread. Delay lines are sized for the longest delay a
// parameter allows when the unit learns the output rate, so no parameter value sizes memory.

#include "Platform/AudioKit/AudioKit.h"

#include <memory>
#include <vector>

namespace AudioKit
{
struct EffectParameter
{
    float m_Min, m_Max, m_Default;
};

class Effect
{
public:
    virtual ~Effect() = default;
    // Stores the value clamped to the parameter's range; kResultInvalidParam for an index the type lacks.
    Result SetParameter(int index, float value);
    Result GetParameter(int index, float* value) const;
    // Processes `frames` interleaved stereo frames at `sampleRate` (mixer thread).
    void Process(const float* in, float* out, unsigned frames, int sampleRate);
    // Sizes the unit's lines for `sampleRate` and clears its state.
    void Prepare(int sampleRate);

protected:
    Effect(const EffectParameter* parameters, int count);
    float Value(int index) const { return m_Values[size_t(index)]; }
    int Rate() const { return m_Rate; }

private:
    virtual void Resize(int sampleRate) = 0;
    // Works out coefficients from the parameters; called before a block after any change.
    virtual void Update() {}
    virtual void Run(const float* in, float* out, unsigned frames) = 0;

    const EffectParameter* m_Parameters;
    std::vector<float> m_Values;
    int m_Rate = 0;
    bool m_Changed = true;
};

// The unit of `type` prepared for `sampleRate`; null for a type the kit does not have.
std::unique_ptr<Effect> CreateEffect(DSPType type, int sampleRate);

// A ring of samples for one channel: write one, read any delay up to the size it was made for.
class DelayLine
{
public:
    void Resize(size_t maxDelay)
    {
        m_Samples.assign(maxDelay + 2, 0.0f);
        m_Write = 0;
    }
    void Write(float sample)
    {
        m_Samples[m_Write] = sample;
        m_Write = m_Write + 1 == m_Samples.size() ? 0 : m_Write + 1;
    }
    // The sample written `delay` writes ago (1 = the last one), delay within 1..maxDelay + 1.
    float Read(size_t delay) const
    {
        const size_t size = m_Samples.size();
        return m_Samples[(m_Write + size - delay) % size];
    }
    // Linear interpolation between whole delays.
    float ReadFraction(double delay) const
    {
        const size_t whole = size_t(delay);
        const float fraction = float(delay - double(whole));
        const float a = Read(whole);
        return fraction == 0.0f ? a : a + (Read(whole + 1) - a) * fraction;
    }

private:
    std::vector<float> m_Samples;
    size_t m_Write = 0;
};

// A millibel level as a linear gain; −10000 and below are silence.
float GainFromMillibels(float millibels);
} // namespace AudioKit

namespace AudioKit
{
// The built-in types, one factory each (KitFilterEffects.cpp, KitDelayEffects.cpp, KitReverbEffect.cpp).
std::unique_ptr<Effect> CreateLowPassEffect();
std::unique_ptr<Effect> CreateHighPassEffect();
std::unique_ptr<Effect> CreateDistortionEffect();
std::unique_ptr<Effect> CreateEchoEffect();
std::unique_ptr<Effect> CreateChorusEffect();
std::unique_ptr<Effect> CreateSFXReverbEffect();
} // namespace AudioKit
