// The low-pass and high-pass units (the cookbook biquads of README.md) and the distortion waveshaper.
#include "Platform/AudioKit/KitEffect.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
const EffectParameter kBiquadParameters[] = {
    {10.0f, 22000.0f, 5000.0f}, // cutoff, Hz
    {1.0f, 10.0f, 1.0f},        // resonance Q
};

// One second-order section serves both types: the flag changes only the feed-forward coefficients,
// while m_A1 and m_A2 are worked out the same way for either.
class BiquadEffect : public Effect
{
public:
    explicit BiquadEffect(bool highPass) : Effect(kBiquadParameters, 2), m_HighPass(highPass) {}

private:
    struct State
    {
        double m_Z1 = 0, m_Z2 = 0;
    };

    void Resize(int) override { m_State[0] = m_State[1] = State(); }

    void Update() override
    {
        // A cutoff past the output's Nyquist frequency is taken just below it.
        const double cutoff = std::min(double(Value(0)), 0.49 * Rate());
        // The cutoff in radians per sample. With 12000 Hz at a rate of 48000 and Q 1, the cosine
        // is 0, alpha 0.5 and a0 1.5, so the low-pass gets m_B0 = 1/3, m_B1 = 2/3, m_B2 = 1/3,
        // m_A1 = 0 and m_A2 = 1/3.
        const double w0 = 2.0 * 3.141592653589793 * cutoff / Rate();
        const double cosine = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * double(Value(1)));
        const double a0 = 1.0 + alpha;
        const double edge = m_HighPass ? (1.0 + cosine) / 2.0 : (1.0 - cosine) / 2.0;
        m_B0 = edge / a0;
        // The high-pass sign makes the three feed-forward coefficients add up to zero, which
        // removes a constant input; the low-pass ones give it a gain of 1.
        m_B1 = (m_HighPass ? -2.0 * edge : 2.0 * edge) / a0;
        m_B2 = edge / a0;
        m_A1 = -2.0 * cosine / a0;
        m_A2 = (1.0 - alpha) / a0;
    }

    void Run(const float* in, float* out, unsigned frames) override
    {
        for (unsigned i = 0; i < frames * 2; ++i)
        {
            State& state = m_State[i & 1];
            const double x = in[i];
            const double y = m_B0 * x + state.m_Z1;
            // The order matters: m_Z1 takes the m_Z2 left by the previous frame, so m_Z2 may only
            // be overwritten afterwards.
            state.m_Z1 = m_B1 * x - m_A1 * y + state.m_Z2;
            state.m_Z2 = m_B2 * x - m_A2 * y;
            out[i] = float(y);
        }
    }

    bool m_HighPass;
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    State m_State[2];
};

const EffectParameter kDistortionParameters[] = {
    {0.0f, 1.0f, 0.5f}, // level
};

class DistortionEffect : public Effect
{
public:
    DistortionEffect() : Effect(kDistortionParameters, 1) {}

private:
    void Resize(int) override {}

    void Update() override
    {
        // Level 1 would make the curve a step; it stops just short of that.
        const float level = std::min(Value(0), 0.999f);
        // Level 0 gives a drive of 0 and leaves the sound unchanged. Level 0.5 gives 2, which
        // lifts a sample of 0.5 to 3 × 0.5 / 2 = 0.75 while 1 stays 1.
        m_Drive = 2.0f * level / (1.0f - level);
    }

    void Run(const float* in, float* out, unsigned frames) override
    {
        for (unsigned i = 0; i < frames * 2; ++i)
            out[i] = (1.0f + m_Drive) * in[i] / (1.0f + m_Drive * std::fabs(in[i]));
    }

    float m_Drive = 0;
};
} // namespace

std::unique_ptr<Effect> CreateLowPassEffect()
{
    return std::make_unique<BiquadEffect>(false);
}

std::unique_ptr<Effect> CreateHighPassEffect()
{
    return std::make_unique<BiquadEffect>(true);
}

std::unique_ptr<Effect> CreateDistortionEffect()
{
    return std::make_unique<DistortionEffect>();
}
} // namespace AudioKit
