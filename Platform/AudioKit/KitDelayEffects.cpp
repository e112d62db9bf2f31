// The echo (a feedback delay) and the chorus (three taps moved by one low-frequency oscillator).
#include "Platform/AudioKit/KitEffect.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
constexpr float kMaxEchoDelayMs = 5000.0f;
const EffectParameter kEchoParameters[] = {
    {10.0f, kMaxEchoDelayMs, 500.0f}, // delay, ms
    {0.0f, 1.0f, 0.5f},               // decay ratio
    {0.0f, 16.0f, 0.0f},              // max channels
    {0.0f, 1.0f, 1.0f},               // dry mix
    {0.0f, 1.0f, 1.0f},               // wet mix
};

class EchoEffect : public Effect
{
public:
    EchoEffect() : Effect(kEchoParameters, 5) {}

private:
    void Resize(int sampleRate) override
    {
        for (DelayLine& line : m_Lines)
            line.Resize(size_t(std::ceil(kMaxEchoDelayMs * 0.001 * sampleRate)));
    }

    void Update() override
    {
        m_Delay = std::max<size_t>(1, size_t(std::lround(Value(kEchoDelay) * 0.001 * Rate())));
    }

    void Run(const float* in, float* out, unsigned frames) override
    {
        const float decay = Value(kEchoDecayRatio), dry = Value(kEchoDryMix), wet = Value(kEchoWetMix);
        for (unsigned i = 0; i < frames * 2; ++i)
        {
            DelayLine& line = m_Lines[i & 1];
            const float echo = line.Read(m_Delay);
            line.Write(in[i] + decay * echo);
            out[i] = dry * in[i] + wet * echo;
        }
    }

    DelayLine m_Lines[2];
    size_t m_Delay = 1;
};

constexpr float kMaxChorusDelayMs = 100.0f;
const EffectParameter kChorusParameters[] = {
    {0.0f, 1.0f, 0.5f},                // dry mix
    {0.0f, 1.0f, 0.5f},                // wet mix of tap 1
    {0.0f, 1.0f, 0.5f},                // wet mix of tap 2
    {0.0f, 1.0f, 0.5f},                // wet mix of tap 3
    {0.1f, kMaxChorusDelayMs, 40.0f},  // delay, ms
    {0.0f, 20.0f, 0.8f},               // rate, Hz
    {0.0f, 1.0f, 0.03f},               // depth
    {0.0f, 1.0f, 0.0f},                // feedback
};
constexpr int kChorusTaps = 3;
// Full feedback would let a held input grow without end; it stops just short of that.
constexpr float kMaxChorusFeedback = 0.99f;

class ChorusEffect : public Effect
{
public:
    ChorusEffect() : Effect(kChorusParameters, 8) {}

private:
    void Resize(int sampleRate) override
    {
        // A tap swings up to depth × delay past the delay: at most twice the longest delay.
        for (DelayLine& line : m_Lines)
            line.Resize(size_t(std::ceil(2.0 * kMaxChorusDelayMs * 0.001 * sampleRate)) + 1);
        m_Phase = 0;
    }

    void Run(const float* in, float* out, unsigned frames) override
    {
        const double delay = Value(kChorusDelay) * 0.001 * Rate();
        const double depth = Value(kChorusDepth);
        const double step = Value(kChorusRate) / Rate();
        const float dry = Value(kChorusDryMix);
        const float feedback = std::min(Value(kChorusFeedback), kMaxChorusFeedback);
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            double tapDelay[kChorusTaps];
            for (int tap = 0; tap < kChorusTaps; ++tap)
            {
                const double phase = 2.0 * 3.141592653589793 * (m_Phase + double(tap) / kChorusTaps);
                tapDelay[tap] = std::max(1.0, delay * (1.0 + depth * std::sin(phase)));
            }
            for (int channel = 0; channel < 2; ++channel)
            {
                DelayLine& line = m_Lines[channel];
                const float x = in[frame * 2 + unsigned(channel)];
                float wet = 0.0f, first = 0.0f;
                for (int tap = 0; tap < kChorusTaps; ++tap)
                {
                    const float sample = line.ReadFraction(tapDelay[tap]);
                    wet += Value(kChorusWetMix1 + tap) * sample;
                    if (tap == 0)
                        first = sample;
                }
                line.Write(x + feedback * first);
                out[frame * 2 + unsigned(channel)] = dry * x + wet;
            }
            m_Phase += step;
            m_Phase -= std::floor(m_Phase);
        }
    }

    DelayLine m_Lines[2];
    double m_Phase = 0; // the oscillator, in cycles
};
} // namespace

std::unique_ptr<Effect> CreateEchoEffect()
{
    return std::make_unique<EchoEffect>();
}

std::unique_ptr<Effect> CreateChorusEffect()
{
    return std::make_unique<ChorusEffect>();
}
} // namespace AudioKit
