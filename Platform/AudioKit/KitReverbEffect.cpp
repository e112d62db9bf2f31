// The SFX reverb: the I3DL2 model of README.md. The wet input (room level, room HF and room LF shelves)
// feeds early reflections (four taps from the reflections delay) and, after the reverb delay, two
// diffusing all-passes and a feedback delay network of four lines whose loop gains give the decay time
// and whose one-pole loop filters give the high-frequency decay.
#include "Platform/AudioKit/KitEffect.h"

#include <algorithm>
#include <cmath>

namespace AudioKit
{
namespace
{
constexpr double kReverbPi = 3.141592653589793;
constexpr float kMaxReflectionsDelay = 0.3f;
constexpr float kMaxReverbDelay = 0.1f;

const EffectParameter kSFXReverbParameters[] = {
    {-10000.0f, 0.0f, 0.0f},                   // dry level, mB
    {-10000.0f, 0.0f, -10000.0f},              // room, mB
    {-10000.0f, 0.0f, 0.0f},                   // room HF, mB
    {0.1f, 20.0f, 1.0f},                       // decay time, s
    {0.1f, 2.0f, 0.5f},                        // decay HF ratio
    {-10000.0f, 1000.0f, -10000.0f},           // reflections level, mB
    {0.0f, kMaxReflectionsDelay, 0.02f},       // reflections delay, s
    {-10000.0f, 2000.0f, 0.0f},                // reverb level, mB
    {0.0f, kMaxReverbDelay, 0.04f},            // reverb delay, s
    {0.0f, 100.0f, 100.0f},                    // diffusion, %
    {0.0f, 100.0f, 100.0f},                    // density, %
    {20.0f, 20000.0f, 5000.0f},                // HF reference, Hz
    {-10000.0f, 0.0f, 0.0f},                   // room LF, mB
    {20.0f, 1000.0f, 250.0f},                  // LF reference, Hz
};

// Early reflection taps after the reflections delay (s) and their gains.
constexpr double kEarlyTapOffsets[4] = {0.0, 0.0043, 0.0107, 0.0173};
constexpr float kEarlyTapGains[4] = {1.0f, 0.8f, 0.6f, 0.45f};
// Network line lengths (s) at full density; mutually prime in samples at the usual rates.
constexpr double kLineLengths[4] = {0.0297, 0.0371, 0.0411, 0.0437};
constexpr double kAllPassLengths[2] = {0.00297, 0.00789};
constexpr float kAllPassGain = 0.6f;

// The coefficient of a one-pole low-pass y = (1 − a) x + a y' whose gain at `frequency` is `gain`
// (DC gain 1); 0 (flat) for a gain of 1 or more.
double OnePoleFor(double gain, double frequency, int rate)
{
    if (gain >= 1.0)
        return 0.0;
    gain = std::max(gain, 1e-4);
    const double cosine = std::cos(2.0 * kReverbPi * std::min(frequency, 0.49 * rate) / rate);
    const double g2 = gain * gain;
    const double b = 1.0 - g2 * cosine;
    const double c = 1.0 - g2;
    return (b - std::sqrt(std::max(0.0, b * b - c * c))) / c;
}

struct OnePole
{
    double m_Coefficient = 0, m_Last = 0;
    double Run(double x)
    {
        m_Last = (1.0 - m_Coefficient) * x + m_Coefficient * m_Last;
        return m_Last;
    }
};

struct AllPass
{
    DelayLine m_Line;
    size_t m_Length = 1;
    float Run(float x, float gain)
    {
        const float delayed = m_Line.Read(m_Length);
        const float v = x + gain * delayed;
        m_Line.Write(v);
        return delayed - gain * v;
    }
};

class SFXReverbEffect : public Effect
{
public:
    SFXReverbEffect() : Effect(kSFXReverbParameters, 14) {}

private:
    void Resize(int rate) override
    {
        m_PreDelay.Resize(size_t(std::ceil((kMaxReflectionsDelay + kMaxReverbDelay + kEarlyTapOffsets[3]) * rate)));
        for (int i = 0; i < 2; ++i)
        {
            m_AllPass[i].m_Line.Resize(size_t(std::ceil(kAllPassLengths[i] * rate)));
            m_AllPass[i].m_Length = std::max<size_t>(1, size_t(kAllPassLengths[i] * rate));
        }
        for (int i = 0; i < 4; ++i)
        {
            m_Lines[i].Resize(size_t(std::ceil(kLineLengths[i] * rate)));
            m_Damping[i] = OnePole();
        }
        m_HighShelf = OnePole();
        m_LowShelf = OnePole();
    }

    void Update() override
    {
        const int rate = Rate();
        m_Dry = GainFromMillibels(Value(kReverbDryLevel));
        const float room = GainFromMillibels(Value(kReverbRoom));
        m_Early = room * GainFromMillibels(Value(kReverbReflectionsLevel));
        m_Late = room * GainFromMillibels(Value(kReverbReverbLevel));
        m_HighShelf.m_Coefficient =
            OnePoleFor(GainFromMillibels(Value(kReverbRoomHF)), Value(kReverbHFReference), rate);
        m_LowShelf.m_Coefficient = std::exp(-2.0 * kReverbPi * Value(kReverbLFReference) / rate);
        m_LowCut = 1.0f - GainFromMillibels(Value(kReverbRoomLF));
        const double reflections = Value(kReverbReflectionsDelay);
        for (int i = 0; i < 4; ++i)
            m_EarlyTaps[i] = std::max<size_t>(1, size_t(std::lround((reflections + kEarlyTapOffsets[i]) * rate)));
        m_LateTap = std::max<size_t>(1, size_t(std::lround((reflections + Value(kReverbReverbDelay)) * rate)));
        m_Diffusion = Value(kReverbDiffusion) / 100.0f;
        // Lower density shortens the lines: sparser, quicker echoes.
        const double density = 0.4 + 0.6 * Value(kReverbDensity) / 100.0;
        const double decay = Value(kReverbDecayTime);
        const double hfDecay = decay * Value(kReverbDecayHFRatio);
        for (int i = 0; i < 4; ++i)
        {
            m_LineLength[i] = std::max<size_t>(1, size_t(kLineLengths[i] * density * rate));
            const double seconds = double(m_LineLength[i]) / rate;
            // −60 dB after the decay time: each pass through a line loses 60 dB × its share of it.
            m_LineGain[i] = std::pow(10.0, -3.0 * seconds / decay);
            const double hfGain = std::pow(10.0, -3.0 * seconds / hfDecay);
            m_Damping[i].m_Coefficient = OnePoleFor(hfGain / m_LineGain[i], Value(kReverbHFReference), rate);
        }
    }

    void Run(const float* in, float* out, unsigned frames) override
    {
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            const float left = in[frame * 2], right = in[frame * 2 + 1];
            double wet = m_HighShelf.Run(0.5 * (left + right));
            wet -= m_LowCut * m_LowShelf.Run(wet);
            float early = 0.0f;
            for (int i = 0; i < 4; ++i)
                early += kEarlyTapGains[i] * m_PreDelay.Read(m_EarlyTaps[i]);
            float late = m_PreDelay.Read(m_LateTap);
            m_PreDelay.Write(float(wet));
            // Diffusion blends the all-passed signal in; both start at the reverb delay.
            float diffused = late;
            for (AllPass& allPass : m_AllPass)
                diffused = allPass.Run(diffused, kAllPassGain);
            late += m_Diffusion * (diffused - late);

            double lineOut[4], sum = 0;
            for (int i = 0; i < 4; ++i)
            {
                lineOut[i] = m_LineGain[i] * m_Damping[i].Run(m_Lines[i].Read(m_LineLength[i]));
                sum += lineOut[i];
            }
            // Householder mixing: orthogonal, so the loop gains alone set the decay.
            for (int i = 0; i < 4; ++i)
                m_Lines[i].Write(float(late + lineOut[i] - 0.5 * sum));
            const float tailLeft = float(0.5 * late + 0.7 * (lineOut[0] + lineOut[2]));
            const float tailRight = float(0.5 * late + 0.7 * (lineOut[1] + lineOut[3]));
            out[frame * 2] = m_Dry * left + m_Early * early + m_Late * tailLeft;
            out[frame * 2 + 1] = m_Dry * right + m_Early * early + m_Late * tailRight;
        }
    }

    float m_Dry = 1, m_Early = 0, m_Late = 0, m_LowCut = 0, m_Diffusion = 0;
    OnePole m_HighShelf, m_LowShelf;
    DelayLine m_PreDelay;
    size_t m_EarlyTaps[4] = {1, 1, 1, 1};
    size_t m_LateTap = 1;
    AllPass m_AllPass[2];
    DelayLine m_Lines[4];
    size_t m_LineLength[4] = {1, 1, 1, 1};
    double m_LineGain[4] = {0, 0, 0, 0};
    OnePole m_Damping[4];
};
} // namespace

std::unique_ptr<Effect> CreateSFXReverbEffect()
{
    return std::make_unique<SFXReverbEffect>();
}
} // namespace AudioKit
