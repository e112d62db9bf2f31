// The built-in effect units measured on the loopback output at 48 kHz: an impulse or a ramp played
// through a unit on the master group, and the response compared with the unit's written algorithm.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <efx-presets.h>

#include <complex>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// A kit with `samples` (mono float) playing once, centred, through `unit` on the master group.
struct EffectRig
{
    // Puts one unit of the given type on a freshly made kit's master group, so whatever Render
    // returns has passed through it. The checks are EXPECT because gtest's ASSERT returns from the
    // function, which a constructor does not allow.
    explicit EffectRig(DSPType type)
    {
        EXPECT_EQ(kit.InitResult(), kResultOK);
        EXPECT_EQ(kit->createDSPByType(type, &unit), kResultOK);
        ChannelGroup* master = nullptr;
        EXPECT_EQ(kit->getMasterChannelGroup(&master), kResultOK);
        EXPECT_EQ(master->addDSP(unit), kResultOK);
    }
    // Renders `frames` frames of `samples` through the unit, from the frame the sound starts.
    std::vector<float> Play(const std::vector<float>& samples, unsigned frames)
    {
        // Float samples keep the ramp and impulse free of 16-bit rounding, which the tolerances of
        // 1e-5 and 1e-6 below depend on.
        Sound* sound = SoundFromMemory(kit.Get(), MakeWav(samples, 1, kRate, 32, 3));
        Channel channel;
        EXPECT_EQ(kit->playSound(sound, false, &channel), kResultOK);
        // Render gives interleaved stereo, so frame i is out[i * 2] on the left and out[i * 2 + 1]
        // on the right. The sound goes on after the local Channel handle is gone.
        return kit.Render(frames);
    }
    std::vector<float> Impulse(unsigned frames)
    {
        // One full-scale sample and 15 zeros: the output is then the unit's impulse response
        // itself, with no scaling to undo.
        std::vector<float> samples(16, 0.0f);
        samples[0] = 1.0f;
        return Play(samples, frames);
    }
    LoopbackKit kit;
    // Set by the constructor. The tests change its parameters before calling Play or Impulse, so
    // the response is made with one set of values from its first frame.
    DSP* unit = nullptr;
};

// |H| of the cookbook biquad at `frequency`.
double BiquadMagnitude(bool highPass, double cutoff, double q, double frequency)
{
    // For a cutoff of 500 Hz and Q 1, w0 is 0.0654 rad, c is 0.99786 and alpha is 0.0327.
    const double w0 = 2 * kPi * cutoff / kRate, c = std::cos(w0), alpha = std::sin(w0) / (2 * q);
    // Scales the pass band to a gain of 1. For the low-pass at 0 Hz the numerator sums to 4 * edge
    // = 2 - 2c, and the denominator, where alpha cancels, also sums to 2 - 2c. The high-pass
    // numerator sums to 0 there.
    const double edge = highPass ? (1 + c) / 2 : (1 - c) / 2;
    const double b[3] = {edge, highPass ? -2 * edge : 2 * edge, edge}, a[3] = {1 + alpha, -2 * c, 1 - alpha};
    // This is z to the power -1 on the unit circle, a delay of one sample, so the coefficients
    // multiply rising powers of it.
    const std::complex<double> z = std::polar(1.0, -2 * kPi * frequency / kRate);
    // At the cutoff itself the magnitude works out to Q, so Q 10 makes a peak of 20 dB.
    return std::abs((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z));
}

// |DFT| of the left channel of `stereo` at `frequency`.
double ResponseAt(const std::vector<float>& stereo, double frequency)
{
    std::complex<double> sum = 0;
    // The sum is not divided by the length: for a unit impulse the plain sum already is the gain
    // at that frequency.
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        sum += double(stereo[i * 2]) * std::polar(1.0, -2 * kPi * frequency * double(i) / kRate);
    return std::abs(sum);
}
} // namespace

TEST(AudioKitEffectTests, LowAndHighPassFollowTheCookbookBiquad)
{
    for (const bool highPass : {false, true})
        for (const float cutoff : {500.0f, 5000.0f})
            for (const float q : {1.0f, 10.0f})
            {
                SCOPED_TRACE(testing::Message() << (highPass ? "high" : "low") << "-pass " << cutoff << " Q " << q);
                // Each combination gets its own kit and unit, so no filter state is carried from
                // one case into the next.
                EffectRig rig(highPass ? kDSPTypeHighPass : kDSPTypeLowPass);
                // Both filter types take the cutoff at index 0 and the Q at index 1, which lets
                // one loop test them both.
                ASSERT_EQ(rig.unit->setParameter(0, cutoff), kResultOK);
                ASSERT_EQ(rig.unit->setParameter(1, q), kResultOK);
                // 16384 frames are 0.34 s. The longest ringing here, Q 10 at 500 Hz, falls by a
                // factor of e about every 6.4 ms, so cutting the response off there loses nothing
                // measurable.
                const std::vector<float> response = rig.Impulse(16384);
                // Steps of about a sixth of an octave, some sixty points from 20 Hz to 20 kHz.
                for (double f = 20; f <= 20000; f *= 1.122)
                {
                    const double expected = BiquadMagnitude(highPass, cutoff, q, f);
                    // Far into the stop band a tiny absolute error is a large one in decibels: at
                    // -60 dB, half a decibel is only 0.00006. The 5000 Hz high-pass at 20 Hz, near
                    // -97 dB, is skipped for this reason.
                    if (Decibels(expected) < -60)
                        continue;
                    EXPECT_NEAR(Decibels(ResponseAt(response, f)), Decibels(expected), 0.5) << f << " Hz";
                }
            }
}

TEST(AudioKitEffectTests, ParametersAreClampedToTheirRanges)
{
    struct Case
    {
        DSPType type;
        int index;
        float set, read;
    };
    // Each case sets a value outside the range and names the limit it must read back as: an echo
    // delay of 3 becomes 10, and 9000 becomes 5000.
    const Case cases[] = {
        {kDSPTypeEcho, kEchoDelay, 3, 10},          {kDSPTypeEcho, kEchoDelay, 9000, 5000},
        {kDSPTypeLowPass, kLowPassCutoff, 1, 10},   {kDSPTypeHighPass, kHighPassResonance, 40, 10},
        {kDSPTypeChorus, kChorusDelay, 1e9f, 100},  {kDSPTypeSFXReverb, kReverbDecayTime, 0, 0.1f},
        {kDSPTypeDistortion, kDistortionLevel, -1, 0},
    };
    LoopbackKit kit;
    for (const Case& c : cases)
    {
        DSP* unit = nullptr;
        ASSERT_EQ(kit->createDSPByType(c.type, &unit), kResultOK);
        // A value out of range is not an error: the call answers OK and stores the nearest limit.
        ASSERT_EQ(unit->setParameter(c.index, c.set), kResultOK);
        float value = 0;
        ASSERT_EQ(unit->getParameter(c.index, &value), kResultOK);
        EXPECT_FLOAT_EQ(value, c.read) << "type " << c.type << " parameter " << c.index;
        // An index the unit does not have is refused, unlike a value out of range. This is tried
        // on every type in the table.
        EXPECT_EQ(unit->setParameter(20, 1), kResultInvalidParam);
        unit->release();
    }
    DSP* unit = nullptr;
    // A number that is no known unit type is refused at creation.
    EXPECT_EQ(kit->createDSPByType(DSPType(37), &unit), kResultInvalidParam);
}

TEST(AudioKitEffectTests, EchoTapsRepeatAtTheDelayAndDecay)
{
    EffectRig rig(kDSPTypeEcho);
    // The delay is in milliseconds: 100 ms is 4800 frames at 48 kHz.
    rig.unit->setParameter(kEchoDelay, 100);
    rig.unit->setParameter(kEchoDecayRatio, 0.6f);
    rig.unit->setParameter(kEchoWetMix, 0.8f);
    rig.unit->setParameter(kEchoDryMix, 0.5f);
    // Long enough for the four taps checked below, at frames 4800, 9600, 14400 and 19200.
    const std::vector<float> out = rig.Impulse(4800 * 5 + 10);
    // The dry impulse comes through at once, at the dry mix and without delay.
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    for (int k = 0; k < 4; ++k)
    {
        const size_t at = size_t(4800 * (k + 1));
        // The first tap has the wet mix alone and each later one is 0.6 of the one before: 0.8,
        // 0.48, 0.288, 0.1728. The tolerance shrinks with them and stays at 1 percent.
        EXPECT_NEAR(out[at * 2], 0.8 * std::pow(0.6, k), 0.008 * std::pow(0.6, k)) << "tap " << k;
        // The frames on either side of a tap must be exactly zero, so a tap is one sample wide.
        // The left is read before the tap and the right after it, which covers both channels.
        EXPECT_EQ(out[(at - 1) * 2], 0.0f);
        EXPECT_EQ(out[(at + 1) * 2 + 1], 0.0f);
    }
}

TEST(AudioKitEffectTests, DistortionShapesARampByItsCurve)
{
    EffectRig rig(kDSPTypeDistortion);
    rig.unit->setParameter(kDistortionLevel, 0.7f);
    // 2001 samples in steps of 0.001 run from -1 through 0, at index 1000, to 1, so both signs of
    // the curve are covered.
    std::vector<float> ramp(2001);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = -1.0f + float(i) / 1000.0f;
    const std::vector<float> out = rig.Play(ramp, 2001);
    // A level of 0.7 gives a drive of 1.4 / 0.3 = 4.667.
    const double drive = 2 * 0.7 / (1 - 0.7);
    // An input of 0.5 gives 5.667 * 0.5 / (1 + 2.333) = 0.85, while -1, 0 and 1 map to themselves.
    // The curve has no memory, so output frame i depends on ramp[i] alone; the right channel is
    // the one read.
    for (size_t i = 0; i < ramp.size(); i += 50)
        EXPECT_NEAR(out[i * 2 + 1], (1 + drive) * ramp[i] / (1 + drive * std::fabs(ramp[i])), 1e-5) << ramp[i];
}

TEST(AudioKitEffectTests, ChorusAtRateZeroPutsEachWetMixAtItsTap)
{
    EffectRig rig(kDSPTypeChorus);
    const float wet[3] = {0.2f, 0.3f, 0.4f};
    rig.unit->setParameter(kChorusDryMix, 0.1f);
    for (int tap = 0; tap < 3; ++tap)
        rig.unit->setParameter(kChorusWetMix1 + tap, wet[tap]);
    rig.unit->setParameter(kChorusDelay, 10);
    // Rate zero holds the oscillator still, so each tap keeps one fixed delay and can be looked
    // for at a known frame.
    rig.unit->setParameter(kChorusRate, 0);
    rig.unit->setParameter(kChorusDepth, 0.5f);
    // The longest delay is just under 688 frames, so 1200 frames hold all three taps.
    const std::vector<float> out = rig.Impulse(1200);
    EXPECT_NEAR(out[0], 0.1f, 1e-6f);
    double total = 0;
    for (size_t i = 1; i < 1200; ++i)
        total += out[i * 2];
    // The three wet mixes add up to 0.9. A tap that falls between two frames is split over them
    // without changing its sum, so the total also shows that nothing sounds at an unexpected place
    // unless it cancels out.
    EXPECT_NEAR(total, 0.9, 1e-5);
    for (int tap = 0; tap < 3; ++tap)
    {
        // The oscillator's three phases sit a third of a cycle apart.
        const double delay = 480 * (1 + 0.5 * std::sin(2 * kPi * tap / 3));
        // The tap at 687.85 is shared by frames 687 and 688, so the two are added before comparing
        // with its wet mix.
        const size_t whole = size_t(delay);
        EXPECT_NEAR(out[whole * 2] + out[(whole + 1) * 2], wet[tap], 1e-5) << "tap " << tap;
    }
}

namespace
{
// RT60 (s) of the left channel by Schroeder's backward integration, from the −5 to −25 dB slope.
double ReverberationTime(const std::vector<float>& stereo)
{
    std::vector<double> energy(stereo.size() / 2);
    double sum = 0;
    // Going backwards, energy[i] becomes all the energy from frame i to the end, a curve that
    // cannot rise and is much smoother than the response itself. The test i-- > 0 ends the loop at
    // 0 without the unsigned index wrapping.
    for (size_t i = energy.size(); i-- > 0;)
        energy[i] = sum += double(stereo[i * 2]) * stereo[i * 2];
    // Zero can mean "not found yet" for at5, since the level at frame 0 is 0 dB by definition.
    size_t at5 = 0, at25 = 0;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        // With a silent response this is 0 / 0 and both comparisons fail, so the function returns
        // 0, which is no decay time the test expects.
        const double level = 10 * std::log10(energy[i] / energy[0]);
        if (at5 == 0 && level <= -5)
            at5 = i;
        if (level <= -25)
        {
            at25 = i;
            break;
        }
    }
    // The fall from -5 to -25 dB is 20 dB, a third of 60. If it takes 8000 frames, the result is 3
    // * 8000 / 48000 = 0.5 s.
    return 3.0 * double(at25 - at5) / kRate;
}

// Leaves just the reverb's own output to measure. Levels are in hundredths of a decibel, so -10000
// mutes a part. The dry signal has to be muted or the impulse would sound at frame 0 and hide
// every onset, and a high-frequency ratio of 1 lets all frequencies decay at one rate. Calls that
// override one of these values must come after it.
void SetReverb(DSP* unit, float decay, float reflections, float reverb)
{
    unit->setParameter(kReverbDryLevel, -10000);
    unit->setParameter(kReverbRoom, 0);
    unit->setParameter(kReverbDecayTime, decay);
    unit->setParameter(kReverbDecayHFRatio, 1);
    unit->setParameter(kReverbReflectionsLevel, reflections);
    unit->setParameter(kReverbReverbLevel, reverb);
}
} // namespace

TEST(AudioKitEffectTests, ReverbDecaysInItsDecayTime)
{
    for (const float decay : {0.5f, 1.49f, 5.0f})
    {
        EffectRig rig(kDSPTypeSFXReverb);
        SetReverb(rig.unit, decay, -10000, 0);
        // 1.2 decay times is a fall of about 72 dB, well past the -25 dB point that the
        // measurement needs.
        const std::vector<float> out = rig.Impulse(unsigned(kRate * decay * 1.2));
        // The early reflections are muted above, so the slope is that of the late tail alone. The
        // 15 percent allowance grows with the decay time.
        EXPECT_NEAR(ReverberationTime(out), decay, 0.15 * decay) << decay << " s";
    }
}

TEST(AudioKitEffectTests, ReverbOnsetsSitAtTheirDelaysAndAMutedRoomIsSilent)
{
    {
        EffectRig rig(kDSPTypeSFXReverb);
        SetReverb(rig.unit, 1, 0, -10000);
        rig.unit->setParameter(kReverbReflectionsDelay, 0.05f);
        const std::vector<float> out = rig.Impulse(9600);
        // Reflections alone, 0.05 s late, start near frame 2400. The allowance of 48 frames is 1
        // ms.
        EXPECT_NEAR(double(FirstSoundingFrame(out)), 0.05 * kRate, 48);
    }
    {
        EffectRig rig(kDSPTypeSFXReverb);
        SetReverb(rig.unit, 1, -10000, 0);
        rig.unit->setParameter(kReverbReflectionsDelay, 0.02f);
        rig.unit->setParameter(kReverbReverbDelay, 0.07f);
        const std::vector<float> out = rig.Impulse(9600);
        // The late reverb's delay counts from the reflections, not from the sound: 0.02 + 0.07 =
        // 0.09 s, or frame 4320, even with the reflections muted.
        EXPECT_NEAR(double(FirstSoundingFrame(out)), 0.09 * kRate, 48);
    }
    {
        EffectRig rig(kDSPTypeSFXReverb);
        SetReverb(rig.unit, 1, 0, 0);
        // Must follow SetReverb, which sets the room level to 0. Both parts are at full level
        // here, so silence shows that the room level governs both.
        rig.unit->setParameter(kReverbRoom, -10000);
        const std::vector<float> out = rig.Impulse(48000);
        // FirstSoundingFrame gives the number of frames when nothing sounds.
        EXPECT_EQ(FirstSoundingFrame(out), out.size() / 2);
    }
}

TEST(AudioKitEffectTests, GenericPresetConvertedFromOpenALEqualsTheKitsGeneric)
{
    // Preset 1 is written out; the EFX generic preset goes through the same conversion as 2..26.
    const EFXEAXREVERBPROPERTIES efx = EFX_REVERB_PRESET_GENERIC;
    const ReverbProperties& generic = ReverbPreset(1);
    // Gains become hundredths of a decibel: 0.3162 gives -1000. Rounding matters, as 1.2589 comes
    // to 199.98 and would be cut to 199 instead of 200.
    EXPECT_EQ(generic.room, int(std::lround(2000 * std::log10(efx.flGain))));
    EXPECT_EQ(generic.roomHF, int(std::lround(2000 * std::log10(efx.flGainHF))));
    EXPECT_EQ(generic.reflections, int(std::lround(2000 * std::log10(efx.flReflectionsGain))));
    EXPECT_EQ(generic.reverb, int(std::lround(2000 * std::log10(efx.flLateReverbGain))));
    EXPECT_FLOAT_EQ(generic.decayTime, efx.flDecayTime);
    // EFX gives diffusion as 0 to 1 and the kit as a percentage.
    EXPECT_FLOAT_EQ(generic.diffusion, efx.flDiffusion * 100);
    // A second preset from the converted range, to show that the conversion and the order of the
    // table both hold away from entry 1.
    const ReverbProperties& cave = ReverbPreset(9);
    const EFXEAXREVERBPROPERTIES efxCave = EFX_REVERB_PRESET_CAVE;
    EXPECT_EQ(cave.room, int(std::lround(2000 * std::log10(efxCave.flGain))));
    EXPECT_FLOAT_EQ(cave.decayTime, efxCave.flDecayTime);
    EXPECT_EQ(ReverbPreset(-3).room, -10000); // off
    // An index past 26, like a negative one, answers with the preset that is off.
    EXPECT_EQ(ReverbPreset(27).room, -10000);
}

TEST(AudioKitEffectTests, ZoneReverbIsFullInsideItsMinimumFadesAndIsGoneBeyondItsMaximum)
{
    // The wet tail after an impulse, 60 to 500 ms later, with the listener at `distance` from the zone.
    auto tail = [](float distance, bool active)
    {
        // Each call builds its own kit, so no tail from one distance leaks into the next
        // measurement.
        LoopbackKit kit;
        EXPECT_EQ(kit.InitResult(), kResultOK);
        Reverb* reverb = nullptr;
        EXPECT_EQ(kit->createReverb(&reverb), kResultOK);
        const Vector centre{0, 0, 0}, listener{distance, 0, 0}, still{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        reverb->set3DAttributes(&centre, 5, 10);
        reverb->setProperties(&ReverbPreset(1));
        reverb->setActive(active);
        kit->set3DListenerAttributes(0, &listener, &still, &forward, &up);
        // Runs after the zone and the listener are set and before the sound starts, so the
        // distance already counts when the impulse arrives.
        kit->update();
        std::vector<float> impulse(16, 0.0f);
        impulse[0] = 1.0f;
        Sound* sound = SoundFromMemory(kit.Get(), MakeWav(impulse, 1, kRate, 32, 3));
        Channel channel;
        EXPECT_EQ(kit->playSound(sound, false, &channel), kResultOK);
        const std::vector<float> out = kit.Render(kRate / 2);
        // Frames 2880 to 24000. Starting at 60 ms leaves out the direct impulse, which is heard at
        // any distance from the zone.
        return Rms(out, 0, kRate * 6 / 100, kRate / 2);
    };
    // The zone is full up to 5 and gone at 10, so at 7.5 its gain is (10 - 7.5) / (10 - 5) = 0.5.
    const double inside = tail(2, true), between = tail(7.5f, true);
    // The ratio below means something only if there is a tail to divide by.
    EXPECT_GT(inside, 1e-4);
    EXPECT_NEAR(between / inside, 0.5, 0.05);
    // Exactly zero, not merely quiet: beyond the maximum, or with the zone inactive even inside
    // its minimum, no wet signal is left.
    EXPECT_EQ(tail(12, true), 0.0);
    EXPECT_EQ(tail(2, false), 0.0);
}
